// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/noise.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "rate/cpu_order.hpp"
#include "rate/report.hpp"

namespace tevu::rate {

namespace {

// Gathers the signs that a run was disturbed and words each as a phrase for the user. noiseReasons
// starts from the machine's busy reasons, then adds at most one phrase for CPU time lost, one for
// clocks that moved and one for the baseline's spread, and last one for each step with too high a
// share. The percentage helpers divide by a measured value, so their callers must first rule out
// zero.
double movePercent(const CopyEvidence& clock)
{
    const double before = static_cast<double>(clock.beforeKHz);
    return std::fabs(static_cast<double>(clock.afterKHz) - before) / before * 100.0;
}

std::string megahertz(std::uint64_t kHz) { return fixed(static_cast<double>(kHz) / 1000.0, 0); }

std::string cpusText(const std::set<std::uint32_t>& cpus)
{
    // The set has already dropped repeats and sorted the CPUs, so a CPU that ran copies in several
    // steps is named once.
    return (cpus.size() == 1 ? "CPU " : "CPUs ") +
           cpuListText(std::vector<std::uint32_t>(cpus.begin(), cpus.end()));
}

double cpuTimePercent(const CopyEvidence& copy)
{
    return static_cast<double>(copy.cpuTimeUs) / static_cast<double>(copy.figureUs) * 100.0;
}

// One phrase for every copy that ran less of its interval than it took,
// naming their CPUs and the least share.
void addWaitReason(const std::vector<CopyEvidence>& copies, std::vector<std::string>& reasons)
{
    std::set<std::uint32_t> cpus;
    const CopyEvidence* least = nullptr;
    for (const CopyEvidence& copy : copies) {
        // A zero means unknown, so it is no evidence, and testing it first also keeps the division
        // below from a zero figure. A copy with 850 us of CPU time in a figure of 1000 us ran 85%
        // and is counted; one at exactly 90% is not.
        if (copy.cpuTimeUs == 0 || copy.figureUs == 0 ||
            cpuTimePercent(copy) >= cpuTimeLimitPercent) {
            continue;
        }
        cpus.insert(copy.cpu);
        if (least == nullptr || cpuTimePercent(copy) < cpuTimePercent(*least)) {
            least = &copy;
        }
    }
    if (least == nullptr) {
        return;
    }
    reasons.push_back("other work took " + cpusText(cpus) +
                      " from the copies there (at least, the copy on CPU " +
                      std::to_string(least->cpu) + " ran " + fixed(cpuTimePercent(*least), 0) +
                      "% of its battery's time)");
}

// One phrase for every copy whose clock moved, naming their CPUs and the
// largest move.
void addClockReason(const std::vector<CopyEvidence>& clocks, std::vector<std::string>& reasons)
{
    std::set<std::uint32_t> cpus;
    const CopyEvidence* largest = nullptr;
    for (const CopyEvidence& clock : clocks) {
        // Moves up and down count alike, relative to the clock before. From 3000000 to 2800000 kHz
        // is about 6.7% and is reported; exactly 5% is not.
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
                      "% during a battery on " + cpusText(cpus) + " (at most from " +
                      megahertz(largest->beforeKHz) + " to " + megahertz(largest->afterKHz) +
                      " MHz, on CPU " + std::to_string(largest->cpu) + ")");
}

}  // namespace

std::vector<std::string> noiseReasons(const NoiseEvidence& evidence)
{
    std::vector<std::string> reasons = evidence.busyReasons;
    addWaitReason(evidence.copies, reasons);
    addClockReason(evidence.copies, reasons);
    const double spread = evidence.baselineSpreadPercent;
    if (spread > baselineSpreadLimitPercent) {
        reasons.push_back("the single copy's runs spread " + fixed(spread, 1) + "%, more than " +
                          fixed(baselineSpreadLimitPercent, 0) + "%");
    }
    // A noisy baseline makes the shares less certain, so its spread widens the margin, but never
    // below quietSpreadPercent. With a spread of 4 and a smaller quiet value, a share of 104.5% is
    // reported and one of 103.9% is not.
    const double margin = std::max(spread, quietSpreadPercent);
    for (const StepFigures& step : evidence.steps) {
        if (step.sharePercent > 100.0 + margin) {
            reasons.push_back(
                std::to_string(step.copies) + (step.copies == 1 ? " copy" : " copies") + " gave " +
                fixed(step.sharePercent, 1) + "% of one copy's work each, over 100% by more than " +
                fixed(margin, 1) + "%, as only a slow single copy gives");
        }
    }
    return reasons;
}

std::string noisyLine(const std::vector<std::string>& reasons)
{
    std::string line = "tevu-rate: noisy run, the figures may be off: ";
    for (std::size_t index = 0; index < reasons.size(); ++index) {
        // The separator goes before each reason but the first, so none trails at the end.
        line += (index == 0 ? "" : "; ") + reasons[index];
    }
    return line + "\n";
}

}  // namespace tevu::rate
