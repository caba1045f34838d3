// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "cycle_counters.hpp"

#include <cmath>
#include <cstdio>

namespace tevu::bench {

// Turns times into cycles and clock readings into text, keeping no state. At 3000 MHz, a run of
// 2e-6 s with 1000 steps gives 6 cycles per step.
double cyclesPerStep(double secondsPerRun, double stepsPerRun, double clockMHz)
{
    return secondsPerRun * 1e6 * clockMHz / stepsPerRun;
}

std::string clockText(double clockMHz)
{
    // Written as a negation so that NaN is caught too.
    if (!(clockMHz > 0)) {
        return "not reported";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", clockMHz);
    return text;
}

bool clockMoved(double before, double after)
{
    // From 3000 MHz the margin is 90, so 3080 passes and 3100 counts as moved.
    return before > 0 && after > 0 && std::fabs(after - before) > 0.03 * before;
}

std::string clockMovedWarning(double before, double after)
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "the clock was %.0f MHz before the benchmarks and %.0f MHz after, %.1f%% apart: "
                  "the cycles per step are taken at the first",
                  before, after, 100 * std::fabs(after - before) / before);
    return text;
}

}  // namespace tevu::bench
