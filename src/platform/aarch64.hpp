// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The 64-bit Arm floating-point control and status registers.

#include <cstdint>

namespace tevu::aarch64 {

// FPCR = 0: round to nearest even (RMode, bits 22-23), no trapped exceptions
// (bits 8-12, 15), no flush-to-zero (FZ, bit 24), IEEE NaN propagation rather
// than the default NaN (DN, bit 25), no alternative half precision (AHP).
inline constexpr std::uint64_t fpcr = 0;

void writeFpcr(std::uint64_t value);
std::uint64_t readFpcr();

// FPSR holds the cumulative exception flags; the setup clears them.
void writeFpsr(std::uint64_t value);
std::uint64_t readFpsr();

}  // namespace tevu::aarch64
