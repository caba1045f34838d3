// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The 64-bit POWER floating-point status and control register FPSCR, moved
// to and from a floating-point register.

#include <cstdint>

namespace tevu::powerpc {

// FPSCR = 0, bits counted from the least significant: RN = 00, round to
// nearest even (bits 0-1); NI = 0, IEEE mode, denormals kept (bit 2); the
// enables XE ZE UE OE VE clear (bits 3-7), so no exception traps; every
// exception flag, FR, FI and the result class clear (bits 12-31); the
// decimal rounding mode DRN = 000, to nearest even (bits 32-34).
inline constexpr std::uint64_t fpscr = 0;

void writeFpscr(std::uint64_t value);
std::uint64_t readFpscr();

}  // namespace tevu::powerpc
