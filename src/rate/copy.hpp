// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <vector>

#include "rate/step.hpp"

namespace tevu::rate {

// The body of one copy, in the copy's own process: pins itself to `cpu` and
// checks that it runs there, sets up the floating-point unit as tevu does,
// reports "ready", waits for the start, estimates its CPU's clock, runs the
// battery with a clock reading before the first kernel and after each, reads
// its CPU again, estimates the clock again and sends its readings. Returns
// the copy's exit status. A copy that cannot pin itself, or that finds
// itself on another CPU, says so to the supervisor and fails: it never runs
// unpinned.
int runCopy(std::uint32_t cpu);

// Runs one copy on each of `cpus` at once (rate/copies.hpp) and judges
// the result; `single` names the copy that runs alone.
StepResult runStep(const std::vector<std::uint32_t>& cpus, bool single);

}  // namespace tevu::rate
