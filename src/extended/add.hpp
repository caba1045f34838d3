// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// Sums and differences of finite nonzero operands in unpacked form: the
// aligned cases inline, operands 64 or more places apart out of line.

#include "extended/attributes.hpp"
#include "extended/encoding.hpp"
#include "extended/pack.hpp"
#include "extended/wide.hpp"

#include <bit>
#include <cstdint>

namespace tevu::extended::detail {

inline Unpacked negated(Unpacked value)
{
    return {value.significand, value.exponent, static_cast<std::uint16_t>(value.sign ^ kSignBit)};
}

// larger.exponent >= the other operand's, signs equal; aligned is the other
// significand moved to larger's exponent.
inline Unrounded addAligned(Unpacked larger, Wide aligned)
{
    const std::uint64_t sum = larger.significand + aligned.high;
    const auto carry = static_cast<std::uint64_t>(sum < aligned.high);
    // A carry makes the sum one bit wider: it moves right one place and the
    // bit it drops goes on top of the rest. The rest's own lowest bit, which
    // falls off, is zero: a carry needs the operands less than 64 places
    // apart, and then the rest is exactly the bits shifted out.
    return {(sum >> carry) | (carry << 63),
            carry != 0 ? (sum << 63) | (aligned.low >> 1) : aligned.low,
            larger.exponent + static_cast<std::int32_t>(carry), larger.sign};
}

// Shifts a nonzero 128-bit result left until the integer bit is set.
inline Unrounded normalized(std::uint16_t sign, std::int32_t exponent, Wide value)
{
    if (value.high == 0) {
        value = {value.low, 0};
        exponent -= 64;
    }
    const int shift = std::countl_zero(value.high);
    const std::uint64_t high = (value.high << shift) | ((value.low >> 1) >> (63 - shift));
    return {high, value.low << shift, exponent - shift, sign};
}

// larger.exponent > the other operand's, signs opposite; the result takes
// larger's sign. The difference has at most one leading zero unless the
// exponents are one apart, and then it is exact, so a sticky bit in the
// rest never climbs to where rounding looks.
inline Unrounded subtractAligned(Unpacked larger, Wide aligned)
{
    const auto borrow = static_cast<std::uint64_t>(aligned.low != 0);
    const Wide difference = {larger.significand - aligned.high - borrow, 0 - aligned.low};
    return normalized(larger.sign, larger.exponent, difference);
}

// Equal exponents, opposite signs, different significands: the difference
// is exact and takes the sign of the larger operand.
inline Unrounded subtractSameExponent(Unpacked a, Unpacked b)
{
    const bool bLarger = b.significand > a.significand;
    const std::uint64_t difference =
        bLarger ? b.significand - a.significand : a.significand - b.significand;
    const int shift = std::countl_zero(difference);
    return {difference << shift, 0, a.exponent - shift, bLarger ? b.sign : a.sign};
}

// Operands 64 or more places apart (distance is larger.exponent minus
// smaller.exponent), kept off the straight-line path. The fields come one by
// one so that they travel in registers as they are, not packed in pairs.
Extended addDistant(std::uint64_t largerSignificand, std::int32_t largerExponent,
                    std::uint16_t largerSign, std::uint64_t smallerSignificand,
                    std::uint32_t distance, bool sameSign);

TEVU_EXTENDED_HOT Extended addUnpacked(Unpacked a, Unpacked b)
{
    const bool swap = a.exponent < b.exponent;
    const Unpacked larger = swap ? b : a;
    const Unpacked smaller = swap ? a : b;
    const auto distance = static_cast<std::uint32_t>(larger.exponent - smaller.exponent);
    if (distance >= 64) [[unlikely]] {
        return addDistant(larger.significand, larger.exponent, larger.sign, smaller.significand,
                          distance, larger.sign == smaller.sign);
    }
    // (x << 1) << (63 - d) is x << (64 - d) without an undefined shift by 64
    // when d is 0.
    const Wide aligned = {smaller.significand >> distance, (smaller.significand << 1)
                                                               << (63 - distance)};
    Unrounded result;
    if (larger.sign == smaller.sign) {
        result = addAligned(larger, aligned);
    } else if (distance != 0) {
        result = subtractAligned(larger, aligned);
    } else if (larger.significand != smaller.significand) {
        result = subtractSameExponent(larger, smaller);
    } else {
        return zero(0);  // x - x is +0 when rounding to nearest
    }
    return roundPack(result);
}

}  // namespace tevu::extended::detail
