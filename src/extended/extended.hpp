// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// Software arithmetic on the x87 80-bit extended real, bit for bit what the
// x87 delivers with control word 0x037F: 64-bit precision, round to nearest
// even, every exception masked. That covers signed zeros, denormal results,
// pseudo-denormal operands, overflow to infinity, quiet and signalling NaNs
// (picked the way the processor picks them), the real indefinite for invalid
// operations and for encodings the x87 refuses (unnormals, pseudo-infinities,
// pseudo-NaNs).
//
// The functions are defined here, inline, so that a loop in another file
// runs the straight-line path for normal operands without a call; every
// other case goes to an out-of-line handler.
//
//   struct Extended { std::uint64_t significand; std::uint16_t signExponent; };
//   Extended add(Extended a, Extended b);
//   Extended sub(Extended a, Extended b);          // a - b
//   Extended mul(Extended a, Extended b);
//   Extended div(Extended a, Extended b);          // a / b
//   Extended fromUint32(std::uint32_t value);      // exact
//   Extended loadImage(const unsigned char* bytes);
//   void storeImage(unsigned char* bytes, Extended value);

#include "extended/add.hpp"
#include "extended/attributes.hpp"
#include "extended/div.hpp"
#include "extended/encoding.hpp"
#include "extended/mul.hpp"
#include "extended/pack.hpp"
#include "extended/slow_path.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

namespace tevu::extended {

TEVU_EXTENDED_HOT Extended add(Extended a, Extended b)
{
    if (detail::bothNormal(a, b)) [[likely]] {
        return detail::addNormal(a, b, 0);
    }
    return detail::addSpecial(a, b);
}

// a - b
TEVU_EXTENDED_HOT Extended sub(Extended a, Extended b)
{
    if (detail::bothNormal(a, b)) [[likely]] {
        return detail::addNormal(a, b, detail::kSignBit);
    }
    return detail::subSpecial(a, b);
}

TEVU_EXTENDED_HOT Extended mul(Extended a, Extended b)
{
    if (detail::bothNormal(a, b)) [[likely]] {
        return detail::mulUnpacked(detail::unpackNormal(a), detail::unpackNormal(b));
    }
    return detail::mulSpecial(a, b);
}

namespace detail {
// a / b with a given 128-by-64-bit division on the straight-line path.
template <QuotientRemainder (*divide)(Wide, std::uint64_t)>
TEVU_EXTENDED_HOT Extended divWith(Extended a, Extended b)
{
    if (bothNormal(a, b)) [[likely]] {
        return divUnpackedWith<divide>(unpackNormal(a), unpackNormal(b));
    }
    return divSpecial(a, b);
}
}  // namespace detail

// a / b
TEVU_EXTENDED_HOT Extended div(Extended a, Extended b)
{
    return detail::divWith<detail::divideWide>(a, b);
}

// The exact value of an unsigned 32-bit integer.
inline Extended fromUint32(std::uint32_t value)
{
    // value | 1 has the same leading zeros unless value is 0, which then
    // needs only its exponent field cleared.
    const int shift = std::countl_zero(value | 1u);
    const auto exponent = static_cast<std::uint16_t>(detail::kExponentBias + 31 - shift);
    return {static_cast<std::uint64_t>(value) << (32 + shift),
            value != 0 ? exponent : std::uint16_t{0}};
}

// The 10-byte little-endian memory image: 8 bytes of significand, then the
// 2 bytes of sign and exponent.
inline Extended loadImage(const unsigned char* bytes)
{
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&significand, bytes, sizeof significand);
        std::memcpy(&signExponent, bytes + 8, sizeof signExponent);
    } else {
        for (int i = 7; i >= 0; --i) {
            significand = (significand << 8) | bytes[i];
        }
        signExponent = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
    }
    return {significand, signExponent};
}

// Writes those 10 bytes and no more.
inline void storeImage(unsigned char* bytes, Extended value)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(bytes, &value.significand, sizeof value.significand);
        std::memcpy(bytes + 8, &value.signExponent, sizeof value.signExponent);
    } else {
        for (int i = 0; i < 8; ++i) {
            bytes[i] = static_cast<unsigned char>(value.significand >> (8 * i));
        }
        bytes[8] = static_cast<unsigned char>(value.signExponent);
        bytes[9] = static_cast<unsigned char>(value.signExponent >> 8);
    }
}

}  // namespace tevu::extended
