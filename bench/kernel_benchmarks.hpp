// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include "step_floor.hpp"

namespace tevu::bench {

// Registers one benchmark per battery position, in battery order. Each
// iteration is one whole kernel run through runKernel, timed in milliseconds;
// the run reports its listed work per second and nanoseconds per unit of it.
// Where `clockMHz` is known (above 0), it reports its steps, its cycles per
// step at that clock and the step's floor, from `primitives`, which must
// outlive the benchmarks.
void registerBatteryBenchmarks(double clockMHz, PrimitiveCosts& primitives);

}  // namespace tevu::bench
