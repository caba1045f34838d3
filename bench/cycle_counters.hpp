// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// A kernel's time in cycles of the CPU it ran on, and the clock that turns
// one into the other.

#include <string>

namespace tevu::bench {

// Cycles per step of a kernel whose runs took `secondsPerRun` each, made of
// `stepsPerRun` steps, on a clock of `clockMHz`.
double cyclesPerStep(double secondsPerRun, double stepsPerRun, double clockMHz);

// The clock as the JSON context gives it: MHz with one decimal, or "not
// reported" where the probe could not tell (a clock of 0).
std::string clockText(double clockMHz);

// Whether the clock after the benchmarks differs from the one before by more
// than 3% of the one before, which the cycles per step are taken at.
bool clockMoved(double before, double after);

// The warning when it did, without the program's name.
std::string clockMovedWarning(double before, double after);

}  // namespace tevu::bench
