// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The sums the straight-line path leaves, in general form: an aligned
// 128-bit sum or difference, then normalisation.

#include "extended/add.hpp"

#include "extended/encoding.hpp"
#include "extended/pack.hpp"
#include "extended/wide.hpp"

#include <bit>
#include <cstdint>

namespace tevu::extended::detail {

namespace {

// larger.exponent >= the other operand's, signs equal; aligned is the other
// significand moved to larger's exponent.
Unrounded addAligned(Unpacked larger, Wide aligned)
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
Unrounded normalized(std::uint16_t sign, std::int32_t exponent, Wide value)
{
    if (value.high == 0) {
        value = {value.low, 0};
        exponent -= 64;
    }
    const int shift = std::countl_zero(value.high);
    const std::uint64_t high = (value.high << shift) | ((value.low >> 1) >> (63 - shift));
    return {high, value.low << shift, exponent - shift, sign};
}

// larger is the larger in magnitude, signs opposite, the difference nonzero;
// the result takes larger's sign. The difference has at most one leading
// zero unless the exponents are at most one apart, and then it is exact, so
// a sticky bit in the rest never climbs to where rounding looks.
Unrounded subtractAligned(Unpacked larger, Wide aligned)
{
    const auto borrow = static_cast<std::uint64_t>(aligned.low != 0);
    const Wide difference = {larger.significand - aligned.high - borrow, 0 - aligned.low};
    return normalized(larger.sign, larger.exponent, difference);
}

}  // namespace

[[gnu::noinline]] Extended addOrdered(std::uint64_t largerSignificand, std::int32_t largerExponent,
                                      std::uint16_t largerSign, std::uint64_t smallerSignificand,
                                      std::uint32_t distance, bool sameSign)
{
    const Unpacked larger = {largerSignificand, largerExponent, largerSign};
    if (distance >= kBeyondRounding) {
        return roundPack({larger.significand, 0, larger.exponent, larger.sign});
    }
    const Wide aligned = shiftRightJam({smallerSignificand, 0}, distance);
    if (sameSign) {
        return roundPack(addAligned(larger, aligned));
    }
    if (distance == 0 && largerSignificand == smallerSignificand) {
        return zero(0);  // x - x is +0 when rounding to nearest
    }
    return roundPack(subtractAligned(larger, aligned));
}

[[gnu::noinline]] Extended addNormalRare(Extended larger, std::uint64_t smallerSignificand,
                                         std::uint32_t distance, std::uint64_t flip)
{
    return addOrdered(larger.significand, exponentOf(larger), signOf(larger), smallerSignificand,
                      distance, flip == 0);
}

Extended addUnpacked(Unpacked a, Unpacked b)
{
    const bool swap =
        a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand);
    const Unpacked larger = swap ? b : a;
    const Unpacked smaller = swap ? a : b;
    return addOrdered(larger.significand, larger.exponent, larger.sign, smaller.significand,
                      static_cast<std::uint32_t>(larger.exponent - smaller.exponent),
                      a.sign == b.sign);
}

}  // namespace tevu::extended::detail
