// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The RISC-V floating-point control and status register fcsr: the dynamic
// rounding mode frm (bits 5-7) and the accrued exception flags fflags (bits
// 0-4). RISC-V reals never trap and never flush denormals, so these are its
// whole floating-point state.

#include <cstdint>

namespace tevu::riscv {

// fcsr = 0: frm 000 = round to nearest, ties to even; every flag clear.
inline constexpr std::uint32_t fcsr = 0;

void writeFcsr(std::uint32_t value);
std::uint32_t readFcsr();

}  // namespace tevu::riscv
