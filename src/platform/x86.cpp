// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "platform/x86.hpp"

#include "platform/fp_env.hpp"

namespace tevu {

namespace x86 {

void writeX87Control(std::uint16_t control) { asm volatile("fldcw %0" : : "m"(control)); }

std::uint16_t readX87Control()
{
    std::uint16_t control = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    return control;
}

void clearX87Exceptions() { asm volatile("fnclex"); }

#if defined(__SSE__)
bool hasMxcsr() { return true; }
void writeMxcsr(std::uint32_t value) { asm volatile("ldmxcsr %0" : : "m"(value)); }

std::uint32_t readMxcsr()
{
    std::uint32_t value = 0;
    asm volatile("stmxcsr %0" : "=m"(value));
    return value;
}
#else
// A build without SSE has no MXCSR to set: its reals all go through the x87.
bool hasMxcsr() { return false; }
void writeMxcsr(std::uint32_t) {}
std::uint32_t readMxcsr() { return 0; }
#endif

}  // namespace x86

void setupFloatingPoint()
{
    x86::clearX87Exceptions();
    x86::writeX87Control(x86::x87Control);
    if (x86::hasMxcsr()) {
        x86::writeMxcsr(x86::mxcsr);
    }
}

}  // namespace tevu
