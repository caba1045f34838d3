// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "platform/arm.hpp"

#include "platform/fp_env.hpp"

namespace tevu {

namespace arm {

void writeFpscr(std::uint32_t value) { asm volatile("vmsr fpscr, %0" : : "r"(value)); }

std::uint32_t readFpscr()
{
    std::uint32_t value = 0;
    asm volatile("vmrs %0, fpscr" : "=r"(value));
    return value;
}

}  // namespace arm

void setupFloatingPoint() { arm::writeFpscr(arm::fpscr); }

}  // namespace tevu
