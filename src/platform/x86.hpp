// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The x86 floating-point control registers: the x87 control word, and MXCSR,
// which governs the SSE arithmetic that x86-64 uses for float and double.

#include <cstdint>

namespace tevu::x86 {

// x87 control word: all six exception masks set (bits 0-5), precision control
// 11 = 64-bit significand (bits 8-9), rounding control 00 = nearest even
// (bits 10-11). Bit 6 is reserved and reads as one.
inline constexpr std::uint16_t x87Control = 0x037F;

// MXCSR: all six exception masks set (bits 7-12), rounding 00 = nearest even
// (bits 13-14), no flush-to-zero (bit 15) and no denormals-are-zero (bit 6),
// every sticky flag clear (bits 0-5).
inline constexpr std::uint32_t mxcsr = 0x1F80;

void writeX87Control(std::uint16_t control);
std::uint16_t readX87Control();

// Clears the x87's exception flags, so no flag raised before the setup is
// left pending.
void clearX87Exceptions();

// Where the build computes with SSE; false on a 32-bit x86 build that computes
// every real on the x87.
bool hasMxcsr();
void writeMxcsr(std::uint32_t value);
std::uint32_t readMxcsr();

}  // namespace tevu::x86
