// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

namespace tevu::rate {

// Runs the kernel at battery position `index` + 1, as tevu's battery does.
// tevu-rate runs the real kernel (copy_kernel.cpp); the tests of the copy
// machinery link a short stand-in in its place.
void runCopyKernel(std::uint32_t index);

}  // namespace tevu::rate
