// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The 32-bit Arm floating-point status and control register (VFP FPSCR),
// which holds both the control fields and the cumulative exception flags.

#include <cstdint>

namespace tevu::arm {

// FPSCR = 0: round to nearest even (RMode, bits 22-23), no trapped exceptions
// (IOE DZE OFE UFE IXE IDE, bits 8-12 and 15), no flush-to-zero (FZ, bit 24),
// IEEE NaN propagation rather than the default NaN (DN, bit 25), IEEE half
// precision (AHP, bit 26), scalar operations (Len and Stride, bits 16-21), and
// every cumulative flag clear (bits 0-4, 7, 27-31).
inline constexpr std::uint32_t fpscr = 0;

void writeFpscr(std::uint32_t value);
std::uint32_t readFpscr();

}  // namespace tevu::arm
