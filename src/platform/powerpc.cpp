// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "platform/powerpc.hpp"

#include <bit>

#include "platform/fp_env.hpp"

namespace tevu {

namespace powerpc {

// mtfsf and mffs take the register's bits in a floating-point register; the
// bit casts move them there and back unchanged, with no arithmetic. L = 1
// writes all 64 bits, the decimal rounding mode included.
void writeFpscr(std::uint64_t value)
{
    asm volatile("mtfsf 0xff, %0, 1, 0" : : "d"(std::bit_cast<double>(value)));
}

std::uint64_t readFpscr()
{
    double bits = 0;
    asm volatile("mffs %0" : "=d"(bits));
    return std::bit_cast<std::uint64_t>(bits);
}

}  // namespace powerpc

void setupFloatingPoint() { powerpc::writeFpscr(powerpc::fpscr); }

}  // namespace tevu
