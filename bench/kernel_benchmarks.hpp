// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

namespace tevu::bench {

// Registers one benchmark per battery position, in battery order. Each
// iteration is one whole kernel run through runKernel, timed in milliseconds;
// the run reports its listed work per second and nanoseconds per unit of it.
void registerBatteryBenchmarks();

}  // namespace tevu::bench
