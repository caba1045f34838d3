// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// WebAssembly has no floating-point control or status register, so there is
// nothing to write where the other families write theirs: every operation
// rounds to nearest with ties to even, none traps, none raises a flag that
// could be read, and subnormal operands and results are kept (WebAssembly's
// core numerics, which every engine implements). That is the
// state fp_env.hpp asks for; the setup test checks it on the engine.

#include "platform/fp_env.hpp"

namespace tevu {

void setupFloatingPoint() {}

}  // namespace tevu
