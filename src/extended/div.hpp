// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The quotient of finite nonzero operands in unpacked form.

#include "extended/attributes.hpp"
#include "extended/encoding.hpp"
#include "extended/pack.hpp"
#include "extended/wide.hpp"

#include <cstdint>

namespace tevu::extended::detail {

// Rounding only needs to know where the remainder stands against half the
// divisor; this gives rest bits that stand the same way against half.
inline std::uint64_t restFromRemainder(std::uint64_t remainder, std::uint64_t divisor)
{
    const std::uint64_t complement = divisor - remainder;
    return (static_cast<std::uint64_t>(remainder >= complement) << 63) |
           (static_cast<std::uint64_t>(remainder != complement) &
            static_cast<std::uint64_t>(remainder != 0));
}

// The quotient with a given 128-by-64-bit division (one of wide.hpp's forms,
// so that each can be measured on its own); divUnpacked uses the one
// divideWide chose.
template <QuotientRemainder (*divide)(Wide, std::uint64_t)>
TEVU_EXTENDED_HOT Extended divUnpackedWith(Unpacked a, Unpacked b)
{
    // The quotient of the significands lies in (1/2, 2). Scaling the dividend
    // by 2^63 when it is not below the divisor, by 2^64 otherwise, puts the
    // integer quotient in [2^63, 2^64).
    const std::uint64_t notBelow = a.significand >= b.significand;
    const Wide dividend = {a.significand >> notBelow, (a.significand & notBelow) << 63};
    const QuotientRemainder division = divide(dividend, b.significand);
    const std::int32_t exponent =
        a.exponent - b.exponent + kExponentBias - 1 + static_cast<std::int32_t>(notBelow);
    const auto sign = static_cast<std::uint16_t>(a.sign ^ b.sign);
    if (outsideNormalRange(exponent)) [[unlikely]] {
        return packOutOfRange(division.quotient,
                              restFromRemainder(division.remainder, b.significand), exponent, sign);
    }
    // The exact quotient never lies half way between two integers: with
    // 2 * remainder = divisor, twice the dividend would be an odd multiple of
    // the divisor, which would then hold all of its factors of two, 2^64 or
    // more, and be no 64-bit number. So to nearest is up exactly when the
    // remainder passes divisor - remainder, with no tie left to break.
    //
    // Nor does rounding up carry out of the quotient. The dividend and
    // 2^64 * divisor are both multiples of 2^63, so the dividend falls short
    // of the second by 2^63 at least, and the exact quotient falls short of
    // 2^64 by 2^63 / divisor at least, which is more than a half.
    return makeExtended(
        sign, exponent,
        division.quotient +
            static_cast<std::uint64_t>(division.remainder > b.significand - division.remainder));
}

TEVU_EXTENDED_HOT Extended divUnpacked(Unpacked a, Unpacked b)
{
    return divUnpackedWith<divideWide>(a, b);
}

}  // namespace tevu::extended::detail
