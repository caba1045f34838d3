// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// Results beyond the normal exponent range: overflow and gradual underflow.

#include "extended/pack.hpp"

#include "extended/encoding.hpp"
#include "extended/wide.hpp"

#include <cstdint>

namespace tevu::extended::detail {

[[gnu::noinline]] Extended packOutOfRange(std::uint64_t significand, std::uint64_t rest,
                                          std::int32_t exponent, std::uint16_t sign)
{
    if (exponent >= kSpecialExponent) {
        return infinity(sign);
    }
    // Below the normal range the value keeps exponent 1 and loses
    // significand bits instead: it is rounded once, at that precision.
    const Wide denormal =
        shiftRightJam({significand, rest}, static_cast<std::uint32_t>(1 - exponent));
    const std::uint64_t rounded = roundToNearestEven(denormal.high, denormal.low);
    // Rounding up into the integer bit makes it the smallest normal, whose
    // exponent field is 1; otherwise the field is 0.
    return makeExtended(sign, static_cast<std::int32_t>(rounded >> 63), rounded);
}

}  // namespace tevu::extended::detail
