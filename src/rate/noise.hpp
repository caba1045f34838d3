// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rate/figures.hpp"

namespace tevu::rate {

// One copy's CPU, the clock it estimated there before and after its battery,
// in kHz, its figure and the CPU time it had in its timed interval, in
// microseconds (a clock or a CPU time of 0: the platform cannot tell).
struct CopyEvidence {
    std::uint32_t cpu = 0;
    std::uint64_t beforeKHz = 0;
    std::uint64_t afterKHz = 0;
    std::uint64_t figureUs = 0;
    std::uint64_t cpuTimeUs = 0;
};

// What tells whether a run's figures can be trusted.
struct NoiseEvidence {
    std::vector<std::string> busyReasons;  // the machine state's (platform/machine_state.hpp)
    std::vector<CopyEvidence> copies;      // every copy that ran, the baseline's too
    double baselineSpreadPercent = 0;
    std::vector<StepFigures> steps;
};

// A clock that moves by more than this between before and after a battery
// ran the battery at another speed for part of it.
constexpr double clockMoveLimitPercent = 5.0;

// A copy that had less CPU time than this share of its figure waited for
// its CPU while other work ran there.
constexpr double cpuTimeLimitPercent = 90.0;

// A baseline whose runs spread wider than this leaves each share uncertain
// by more than the points that three runs on a quiet machine agree within.
constexpr double baselineSpreadLimitPercent = 3.0;

// Why the figures may be off, one phrase each, without a full stop: the
// machine's busy reasons, the CPUs whose copies waited for them, the clocks
// that moved, a baseline spread too wide,
// each step whose share is above 100% by more than the baseline's spread
// and quietSpreadPercent (more than one copy's work per copy, which only a
// slow baseline gives).
// Empty when nothing says so.
std::vector<std::string> noiseReasons(const NoiseEvidence& evidence);

// The one line on standard error for a noisy run, with its line end:
// "tevu-rate: noisy run, the figures may be off: REASON; REASON".
std::string noisyLine(const std::vector<std::string>& reasons);

}  // namespace tevu::rate
