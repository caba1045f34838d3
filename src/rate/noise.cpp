// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/noise.hpp"

#include <cmath>
#include <set>

#include "rate/cpu_order.hpp"
#include "rate/report.hpp"

namespace tevu::rate {

namespace {

double movePercent(const CopyClock& clock)
{
    const double before = static_cast<double>(clock.beforeKHz);
    return std::fabs(static_cast<double>(clock.afterKHz) - before) / before * 100.0;
}

std::string megahertz(std::uint64_t kHz) { return fixed(static_cast<double>(kHz) / 1000.0, 0); }

// One phrase for every copy whose clock moved, naming their CPUs and the
// largest move.
void addClockReason(const std::vector<CopyClock>& clocks, std::vector<std::string>& reasons)
{
    std::set<std::uint32_t> cpus;
    const CopyClock* largest = nullptr;
    for (const CopyClock& clock : clocks) {
        if (clock.beforeKHz == 0 || clock.afterKHz == 0 ||
            movePercent(clock) <= clockMoveLimitPercent) {
            continue;
        }
        cpus.insert(clock.cpu);
        if (largest == nullptr || movePercent(clock) > movePercent(*largest)) {
            largest = &clock;
        }
    }
    if (largest == nullptr) {
        return;
    }
    reasons.push_back("the clock moved by more than " + fixed(clockMoveLimitPercent, 0) +
                      "% during a battery on " + (cpus.size() == 1 ? "CPU " : "CPUs ") +
                      cpuListText(std::vector<std::uint32_t>(cpus.begin(), cpus.end())) +
                      " (at most from " + megahertz(largest->beforeKHz) + " to " +
                      megahertz(largest->afterKHz) + " MHz, on CPU " +
                      std::to_string(largest->cpu) + ")");
}

}  // namespace

std::vector<std::string> noiseReasons(const NoiseEvidence& evidence)
{
    std::vector<std::string> reasons = evidence.busyReasons;
    addClockReason(evidence.clocks, reasons);
    const double spread = evidence.baselineSpreadPercent;
    if (spread > baselineSpreadLimitPercent) {
        reasons.push_back("the single copy's runs spread " + fixed(spread, 1) + "%, more than " +
                          fixed(baselineSpreadLimitPercent, 0) + "%");
    }
    for (const StepFigures& step : evidence.steps) {
        if (step.sharePercent > 100.0 + spread) {
            reasons.push_back(std::to_string(step.copies) +
                              (step.copies == 1 ? " copy" : " copies") + " gave " +
                              fixed(step.sharePercent, 1) +
                              "% of one copy's work each, more than 100% and the single copy's "
                              "spread of " +
                              fixed(spread, 1) + "%");
        }
    }
    return reasons;
}

std::string noisyLine(const std::vector<std::string>& reasons)
{
    std::string line = "tevu-rate: noisy run, the figures may be off: ";
    for (std::size_t index = 0; index < reasons.size(); ++index) {
        line += (index == 0 ? "" : "; ") + reasons[index];
    }
    return line + "\n";
}

}  // namespace tevu::rate
