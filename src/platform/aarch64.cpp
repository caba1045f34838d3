// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "platform/aarch64.hpp"

#include "platform/fp_env.hpp"

namespace tevu {

namespace aarch64 {

// Sets the calling thread's floating-point control register and then its status register to zero,
// through accessors that each wrap one system-register instruction.
void writeFpcr(std::uint64_t value) { asm volatile("msr fpcr, %0" : : "r"(value)); }

std::uint64_t readFpcr()
{
    std::uint64_t value = 0;
    // The statement has no inputs, so without volatile the compiler could merge two reads into
    // one.
    asm volatile("mrs %0, fpcr" : "=r"(value));
    return value;
}

void writeFpsr(std::uint64_t value) { asm volatile("msr fpsr, %0" : : "r"(value)); }

std::uint64_t readFpsr()
{
    std::uint64_t value = 0;
    asm volatile("mrs %0, fpsr" : "=r"(value));
    return value;
}

}  // namespace aarch64

void setupFloatingPoint()
{
    aarch64::writeFpcr(aarch64::fpcr);
    aarch64::writeFpsr(0);
}

}  // namespace tevu
