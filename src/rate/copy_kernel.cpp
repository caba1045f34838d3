// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/copy_kernel.hpp"

#include "kernels/battery.hpp"

namespace tevu::rate {

void runCopyKernel(std::uint32_t index) { runKernel(batteryOrder[index]); }

}  // namespace tevu::rate
