// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "platform/riscv.hpp"

#include "platform/fp_env.hpp"

namespace tevu {

namespace riscv {

void writeFcsr(std::uint32_t value) { asm volatile("fscsr %0" : : "r"(value)); }

std::uint32_t readFcsr()
{
    std::uint32_t value = 0;
    asm volatile("frcsr %0" : "=r"(value));
    return value;
}

}  // namespace riscv

void setupFloatingPoint() { riscv::writeFcsr(riscv::fcsr); }

}  // namespace tevu
