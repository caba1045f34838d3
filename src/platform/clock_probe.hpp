// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The clock of the CPU a thread runs on, told from the time a chain of
// dependent integer additions takes: each addition needs the one before it,
// so the chain runs at one addition a cycle on a core whose adder answers in a
// cycle, and its length over its time is the clock. It needs no performance
// counter and no frequency file, which many machines lack. A core whose
// integer addition takes two cycles reads at half its clock.

#include <cstdint>

namespace tevu {

// MHz implied by `adds` dependent integer additions that took `microseconds`,
// at one add a cycle; 0 when no time passed, which tells nothing.
double clockMHzFrom(std::uint64_t adds, std::uint64_t microseconds);

// The calling thread's CPU clock in MHz, from a timed chain of dependent adds
// (a few ms); needs no performance counters and no cpufreq. Returns 0 where
// the platform cannot tell.
double estimateClockMHz();

namespace clock_probe {

// The additions of one block of the chain; a block repeats them with no
// branch between, so that the loop's own count and branch hide beside them.
inline constexpr std::uint64_t addsPerBlock = 32;

// Runs `blocks` blocks of the chain, each addition adding one to the sum, and
// returns the sum (blocks * addsPerBlock, modulo 2^32).
std::uint32_t runChain(std::uint64_t blocks);

// A reading of a clock in microseconds, and a run of the chain: the real ones
// or a test's stand-ins.
using MicrosecondClock = std::uint64_t (*)();
using Chain = std::uint32_t (*)(std::uint64_t blocks);

// The highest clock of `trials` timings of `blocks` blocks of `chain`, each
// read on `now` before and after: the timing that no interruption and no
// slower moment of the clock stretched. 0 when every timing was too short to
// tell.
double bestClockMHz(MicrosecondClock now, Chain chain, std::uint64_t blocks, int trials);

// The system's monotonic clock in microseconds.
std::uint64_t monotonicMicroseconds();

}  // namespace clock_probe

}  // namespace tevu
