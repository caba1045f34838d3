// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rate/figures.hpp"

namespace tevu::rate {

// One copy's CPU and the clock it estimated there before and after its
// battery, in kHz (0 where the platform cannot tell).
struct CopyClock {
    std::uint32_t cpu = 0;
    std::uint64_t beforeKHz = 0;
    std::uint64_t afterKHz = 0;
};

// What tells whether a run's figures can be trusted.
struct NoiseEvidence {
    std::vector<std::string> busyReasons;  // the machine state's (platform/machine_state.hpp)
    std::vector<CopyClock> clocks;         // every copy that ran, the baseline's too
    double baselineSpreadPercent = 0;
    std::vector<StepFigures> steps;
};

// A clock that moves by more than this between before and after a battery
// ran the battery at another speed for part of it.
constexpr double clockMoveLimitPercent = 5.0;

// A baseline whose runs spread wider than this leaves each share uncertain
// by more than the points that three runs on a quiet machine agree within.
constexpr double baselineSpreadLimitPercent = 3.0;

// Why the figures may be off, one phrase each, without a full stop: the
// machine's busy reasons, the clocks that moved, a baseline spread too wide,
// each step whose share is above 100% by more than the baseline's spread
// (more than one copy's work per copy, which only a slow baseline gives).
// Empty when nothing says so.
std::vector<std::string> noiseReasons(const NoiseEvidence& evidence);

// The one line on standard error for a noisy run, with its line end:
// "tevu-rate: noisy run, the figures may be off: REASON; REASON".
std::string noisyLine(const std::vector<std::string>& reasons);

}  // namespace tevu::rate
