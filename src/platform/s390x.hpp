// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The IBM Z floating-point control register FPC: IEEE exception masks,
// flags, the data-exception code and the binary rounding mode.

#include <cstdint>

namespace tevu::s390x {

// FPC = 0: every IEEE mask clear (bits 24-31 counted from the least
// significant), so no exception interrupts; every IEEE flag clear (bits
// 16-23) and the data-exception code clear (bits 8-15); binary rounding mode
// 000 = round to nearest even (bits 0-2).
inline constexpr std::uint32_t fpc = 0;

void writeFpc(std::uint32_t value);
std::uint32_t readFpc();

}  // namespace tevu::s390x
