// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rate/figures.hpp"

namespace tevu::rate {

// `value` with `places` decimal places and a point, whatever the locale:
// the figures as both reports write them.
std::string fixed(double value, int places);

// The report's lines on standard output, each with its line end.

// "tevu-rate estimating with 4 copies on CPUs 0-3..."; with a sweep, "with 1
// to 4 copies".
std::string bannerLine(const std::vector<std::uint32_t>& cpus, bool sweep);

// "single copy on CPU 0: 3194599 us, the median of 3 runs, spread 0.8%"; of
// one run, "single copy on CPU 0: 3194599 us"
std::string baselineLine(std::uint32_t cpu, std::size_t runs, const BaselineFigures& baseline);

// "4 copies on CPUs 0-3: slowest 3301234 us on CPU 2, median 3290117 us,
// fastest 3279001 us; throughput 3.87 x one copy (96.8% of 4), spread 0.7%"
std::string stepLine(const std::vector<std::uint32_t>& cpus, const StepFigures& figures,
                     std::uint32_t slowestCpu);

// "  CPU 2 is slow: 1.31 x the median copy"
std::string slowCopyLine(std::uint32_t cpu, double ratio);

}  // namespace tevu::rate
