// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

namespace tevu {

// Puts the floating-point unit in the state the arithmetic kernels compute in:
// every exception masked (overflow gives infinity, nothing traps), rounding to
// nearest with ties to even, no flushing of denormals, no default NaN, and on
// x86 the x87 at its full 64-bit significand. Each processor family's unit
// writes its whole control state explicitly; nothing is left to the runtime's
// defaults.
void setupFloatingPoint();

}  // namespace tevu
