// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The x87 extended-real encoding and access to its fields.

#include <cstdint>

namespace tevu::extended {

// The value as the x87 keeps it: a 64-bit significand with an explicit
// integer bit in bit 63, then the sign in bit 15 of signExponent and the
// 15-bit exponent, biased by 0x3FFF, below it.
struct Extended {
    std::uint64_t significand;
    std::uint16_t signExponent;
};

namespace detail {

inline constexpr std::uint16_t kSignBit = 0x8000;
inline constexpr std::uint16_t kExponentMask = 0x7FFF;
inline constexpr std::int32_t kExponentBias = 0x3FFF;
inline constexpr std::int32_t kSpecialExponent = 0x7FFF;  // infinities and NaNs
inline constexpr std::uint64_t kIntegerBit = 0x8000000000000000;
inline constexpr std::uint64_t kQuietBit = 0x4000000000000000;

inline std::uint16_t signOf(Extended value)
{
    return static_cast<std::uint16_t>(value.signExponent & kSignBit);
}

inline std::int32_t exponentOf(Extended value) { return value.signExponent & kExponentMask; }

inline Extended makeExtended(std::uint16_t sign, std::int32_t exponent, std::uint64_t significand)
{
    return {significand, static_cast<std::uint16_t>(sign | exponent)};
}

inline Extended infinity(std::uint16_t sign)
{
    return makeExtended(sign, kSpecialExponent, kIntegerBit);
}

inline Extended zero(std::uint16_t sign) { return makeExtended(sign, 0, 0); }

// The one test that keeps an operation on its straight-line path: both
// exponents in 1..0x7FFE and both integer bits set. (e + 1) & 0x7FFF is at
// least 2 exactly when e is neither 0 nor 0x7FFF, so after subtracting 2
// the valid exponents stay below 0x8000 and the others wrap far above.
inline bool bothNormal(Extended a, Extended b)
{
    const std::uint32_t rankA = ((a.signExponent + 1u) & kExponentMask) - 2u;
    const std::uint32_t rankB = ((b.signExponent + 1u) & kExponentMask) - 2u;
    return (rankA | rankB) < 0x8000u && (a.significand & b.significand & kIntegerBit) != 0;
}

}  // namespace detail
}  // namespace tevu::extended
