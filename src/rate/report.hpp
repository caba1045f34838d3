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

// "single copy on CPU 0: 3194599 us"
std::string singleLine(std::uint32_t cpu, std::uint64_t figure);

// "4 copies on CPUs 0-3: slowest 3301234 us, median 3290117 us, fastest
// 3279001 us; throughput 3.87 x one copy (96.8% of 4)"
std::string stepLine(const std::vector<std::uint32_t>& cpus, const StepFigures& figures);

}  // namespace tevu::rate
