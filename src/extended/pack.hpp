// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The unpacked form the operations work on, and the one rounding step every
// operation ends with.

#include "extended/attributes.hpp"
#include "extended/encoding.hpp"
#include "extended/wide.hpp"

#include <bit>
#include <cstdint>

namespace tevu::extended::detail {

// A finite nonzero value: the significand with its integer bit set, the
// biased exponent, which may lie outside 1..0x7FFE (a denormal operand
// brought to normal form has one below 1), and the sign as 0 or kSignBit.
struct Unpacked {
    std::uint64_t significand;
    std::int32_t exponent;
    std::uint16_t sign;
};

inline Unpacked unpackNormal(Extended value)
{
    return {value.significand, exponentOf(value), signOf(value)};
}

// Shifts the 128-bit (significand, bits below) right, folding every bit
// that falls off the end into the lowest bit so that rounding still sees
// that the value was not exact.
inline Wide shiftRightJam(Wide value, std::uint32_t count)
{
    if (count == 0) {
        return value;
    }
    if (count < 64) {
        const std::uint64_t lost = value.low << (64 - count);
        return {value.high >> count, (value.high << (64 - count)) | (value.low >> count) |
                                         static_cast<std::uint64_t>(lost != 0)};
    }
    if (count < 128) {
        const std::uint32_t inner = count - 64;
        // (x << 1) << (63 - inner) is x << (64 - inner) without an undefined
        // shift by 64 when inner is 0.
        const std::uint64_t lost = ((value.high << 1) << (63 - inner)) | value.low;
        return {0, (value.high >> inner) | static_cast<std::uint64_t>(lost != 0)};
    }
    return {0, static_cast<std::uint64_t>((value.high | value.low) != 0)};
}

// Round to nearest, ties to even. rest holds the bits below the last place
// of the significand, with its top bit worth half a unit; restLow (0 or 1)
// adds one to rest's own last place, for a caller whose exact bits below are
// rest + 1, which may reach a whole unit. Adding just under half, plus the
// last significand bit, carries out of rest exactly when the value lies
// above half a unit, or at half with an odd significand. The rounded
// significand wraps to zero when rounding up carries out of it.
inline std::uint64_t roundToNearestEven(std::uint64_t significand, std::uint64_t rest,
                                        std::uint64_t restLow = 0)
{
    const std::uint64_t bias = (kIntegerBit - 1) + restLow + (significand & 1);
    return significand + static_cast<std::uint64_t>(rest + bias < rest);
}

// A result before rounding: the significand with its integer bit set, the
// bits below its last place (the top one worth half a unit, the lowest one
// set when anything further down was lost), and the exponent, which may lie
// outside the encodable range.
struct Unrounded {
    std::uint64_t significand;
    std::uint64_t rest;
    std::int32_t exponent;
    std::uint16_t sign;
};

// Overflow to infinity and gradual underflow to a denormal or zero. The
// fields come one by one, so that they travel in registers rather than
// through the stack as a structure of this size would.
Extended packOutOfRange(std::uint64_t significand, std::uint64_t rest, std::int32_t exponent,
                        std::uint16_t sign);

// A result's biased exponent outside the normal range 1..0x7FFE: it overflows
// or underflows, and packOutOfRange packs it.
inline bool outsideNormalRange(std::int32_t exponent)
{
    return static_cast<std::uint32_t>(exponent - 1) >= 0x7FFE;
}

// Rounds a result and packs it: the end of the product and of the general
// paths. The sum of normal operands and the division round their in-range
// results themselves (add.hpp, div.hpp).
TEVU_EXTENDED_HOT Extended roundPack(Unrounded value)
{
    if (outsideNormalRange(value.exponent)) [[unlikely]] {
        return packOutOfRange(value.significand, value.rest, value.exponent, value.sign);
    }
    const std::uint64_t rounded = roundToNearestEven(value.significand, value.rest);
    // The significand had its integer bit set, so only a carry out of it
    // leaves zero: the value is then 1.0 of the next binade, which at the
    // top of the range is exactly infinity's encoding. That carry is rare,
    // and a branch keeps its test off the result's dependency chain.
    if (rounded == 0) [[unlikely]] {
        return makeExtended(value.sign, value.exponent + 1, kIntegerBit);
    }
    return makeExtended(value.sign, value.exponent, rounded);
}

}  // namespace tevu::extended::detail
