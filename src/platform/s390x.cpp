// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "platform/s390x.hpp"

#include "platform/fp_env.hpp"

namespace tevu {

namespace s390x {

void writeFpc(std::uint32_t value) { asm volatile("sfpc %0" : : "d"(value)); }

std::uint32_t readFpc()
{
    std::uint32_t value = 0;
    asm volatile("efpc %0" : "=d"(value));
    return value;
}

}  // namespace s390x

void setupFloatingPoint() { s390x::writeFpc(s390x::fpc); }

}  // namespace tevu
