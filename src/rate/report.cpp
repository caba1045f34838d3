// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/report.hpp"

#include <cstdio>

#include "rate/cpu_order.hpp"

namespace tevu::rate {

namespace {

// The count of CPUs picks the word, not the look of the list: 0 to 3 is "CPUs 0-3" though it
// prints as one range.
std::string cpusText(const std::vector<std::uint32_t>& cpus)
{
    std::string text{cpus.size() == 1 ? "CPU " : "CPUs "};
    text += cpuListText(cpus);
    return text;
}

std::string copiesText(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " copy" : " copies");
}

}  // namespace

// Rounds to the places asked for, so 3.874 with two places gives "3.87". snprintf never writes
// past the buffer: a text longer than 63 characters is cut there.
std::string fixed(double value, int places)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, value);
    return text;
}

std::string bannerLine(const std::vector<std::uint32_t>& cpus, bool sweep)
{
    // A sweep over one CPU has a single step, so it reads "1 copy" and not "1 to 1 copy".
    const std::string count =
        sweep && cpus.size() > 1 ? "1 to " + copiesText(cpus.size()) : copiesText(cpus.size());
    return "tevu-rate estimating with " + count + " on " + cpusText(cpus) + "...\n";
}

std::string baselineLine(std::uint32_t cpu, std::size_t runs, const BaselineFigures& baseline)
{
    const std::string line = "single copy on CPU " + std::to_string(cpu) + ": " +
                             std::to_string(baseline.median) + " us";
    // One run has no spread and is its own median, so the line stops at the time.
    if (runs == 1) {
        return line + "\n";
    }
    return line + ", the median of " + std::to_string(runs) + " runs, spread " +
           fixed(baseline.spreadPercent, 1) + "%\n";
}

// The arguments are printed as given, without a check against each other: `cpus`, `figures` and
// `slowestCpu` must come from the same step. `slowestCpu` is a CPU number, not a position in
// `cpus`.
std::string stepLine(const std::vector<std::uint32_t>& cpus, const StepFigures& figures,
                     std::uint32_t slowestCpu)
{
    return copiesText(cpus.size()) + " on " + cpusText(cpus) + ": slowest " +
           std::to_string(figures.slowest) + " us on CPU " + std::to_string(slowestCpu) +
           ", median " + std::to_string(figures.median) + " us, fastest " +
           std::to_string(figures.fastest) + " us; throughput " + fixed(figures.throughput, 2) +
           " x one copy (" + fixed(figures.sharePercent, 1) + "% of " +
           std::to_string(figures.copies) + "), spread " + fixed(figures.spreadPercent, 1) + "%\n";
}

// Only words the finding; which ratio counts as slow is for the caller to decide.
std::string slowCopyLine(std::uint32_t cpu, double ratio)
{
    return "  CPU " + std::to_string(cpu) + " is slow: " + fixed(ratio, 2) + " x the median copy\n";
}

}  // namespace tevu::rate
