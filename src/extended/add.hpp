// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// Sums and differences. Normal operands take a straight-line path inline,
// with no branch on their signs; every other finite case is out of line.

#include "extended/attributes.hpp"
#include "extended/encoding.hpp"
#include "extended/pack.hpp"

#include <cstdint>

namespace tevu::extended::detail {

// From this many places down the smaller operand is worth less than a
// quarter of the larger one's last place (half of it below a power of two,
// where a difference lands), so it cannot move the rounded result.
inline constexpr std::uint32_t kBeyondRounding = 66;

// a + b for finite nonzero operands in unpacked form, out of line.
Extended addUnpacked(Unpacked a, Unpacked b);

// The same for operands already in order of magnitude, one field at a time
// so that they travel in registers (distance is the larger exponent minus
// the smaller one).
Extended addOrdered(std::uint64_t largerSignificand, std::int32_t largerExponent,
                    std::uint16_t largerSign, std::uint64_t smallerSignificand,
                    std::uint32_t distance, bool sameSign);

// addOrdered for a larger operand still in its encoding, and flip all ones
// for a difference: what addNormal has at hand, passed on as it stands.
Extended addNormalRare(Extended larger, std::uint64_t smallerSignificand, std::uint32_t distance,
                       std::uint64_t flip);

// a + b for normal operands, whose signs are mixed at random in real work, so
// that a branch on them would mispredict half the time. A difference is a
// sum with the two's complement of the smaller operand instead, chosen by a
// mask: for operands 1 to 63 places apart, with s the smaller significand
// shifted right by the distance (s the part above the larger one's last
// place, r the bits shifted out below it),
//
//   larger - (s + r / 2^64) = (larger + ~s) + (~r + 1) / 2^64,
//
// so the difference's significand is larger + ~s and its bits below are
// ~r + 1, which rounding takes as ~r with one added to its last place (it
// reaches a whole unit exactly when r is 0). The operands in order of
// magnitude make the difference positive. Its significand keeps the integer
// bit unless it cancels, and a sum's stays set unless it carries; both keep
// the larger exponent and sign, so the result's sign and exponent field are
// the larger operand's as they stand. Every other case (the equal exponents
// of an exact cancellation or of a sum that always carries, a difference that
// lost its top bit, a carry, operands 64 or more places apart) is rare on
// random operands and goes to addOrdered.
//
// negateB is kSignBit for a - b, 0 for a + b: flipping b's sign here rather
// than before leaves its exponent the expression bothNormal computed.
TEVU_EXTENDED_HOT Extended addNormal(Extended a, Extended b, std::uint16_t negateB)
{
    // The exponents plus one, which compare and subtract as the exponents
    // do: bothNormal has just computed them, so they come for free.
    const std::int32_t exponentA = (a.signExponent + 1) & kExponentMask;
    const std::int32_t exponentB = (b.signExponent + 1) & kExponentMask;
    // The order of the operands is left to the compiler, which branches on
    // it: the test needs the exponents alone, which come first, and on random
    // operands its mispredictions cost less than selecting the significands,
    // the exponent field and the distance by masks.
    const bool swap =
        exponentA < exponentB || (exponentA == exponentB && a.significand < b.significand);
    const Extended signedB = {b.significand, static_cast<std::uint16_t>(b.signExponent ^ negateB)};
    const Extended larger = swap ? signedB : a;
    const std::uint64_t smallerSignificand = swap ? a.significand : b.significand;
    const auto distance =
        static_cast<std::uint32_t>(swap ? exponentB - exponentA : exponentA - exponentB);
    // One for a difference, zero for a sum; flip is all ones for a difference.
    const std::uint64_t difference =
        (std::uint32_t{a.signExponent} ^ std::uint32_t{b.signExponent} ^ negateB) >> 15;
    const std::uint64_t flip = 0 - difference;
    if (distance - 1 >= 63) [[unlikely]] {
        // A normal operand is its own rounded result.
        if (distance >= kBeyondRounding) {
            return larger;
        }
        return addNormalRare(larger, smallerSignificand, distance, flip);
    }
    const std::uint64_t high = larger.significand + ((smallerSignificand >> distance) ^ flip);
    // (0 - distance) & 63 is 64 - distance here, and costs a shift that
    // counts modulo 64 no more than a negation.
    const std::uint64_t rest = (smallerSignificand << ((0 - distance) & 63)) ^ flip;
    const std::uint64_t rounded = roundToNearestEven(high, rest, difference);
    // Both rare cases clear the top bit. A difference lost its top bit when
    // it came out below 2^63. A sum carried when the larger significand and
    // the shifted smaller one, which is below 2^63, passed 2^64, and then
    // what is left is below 2^63; without a carry the sum is at least the
    // larger significand, whose integer bit is set.
    if (high < kIntegerBit) [[unlikely]] {
        return addNormalRare(larger, smallerSignificand, distance, flip);
    }
    // Rounding up carried out of the significand: 1.0 of the next binade,
    // which at the top of the range is exactly infinity's encoding. The
    // exponent field is below 0x7FFF, so adding one leaves the sign alone.
    if (rounded == 0) [[unlikely]] {
        return {kIntegerBit, static_cast<std::uint16_t>(larger.signExponent + 1)};
    }
    return {rounded, larger.signExponent};
}

}  // namespace tevu::extended::detail
