// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The x87's rules for operands that are not numbers: which encodings it
// refuses, which NaN it delivers, and the real indefinite it gives for an
// invalid operation.

#include "extended/encoding.hpp"

#include <cstdint>

namespace tevu::extended::detail {

// Ordered so that the two kinds that decide a result on their own, whatever
// the operation, come last.
enum class Kind : std::uint8_t { zero, finite, infinity, nan, invalid };

inline Kind classify(Extended value)
{
    const bool integerBit = (value.significand >> 63) != 0;
    switch (exponentOf(value)) {
    case kSpecialExponent:
        // Without the integer bit these are pseudo-infinities and pseudo-NaNs.
        if (!integerBit) {
            return Kind::invalid;
        }
        return (value.significand << 1) != 0 ? Kind::nan : Kind::infinity;
    case 0:
        // With the integer bit set this is a pseudo-denormal, a finite value.
        return value.significand == 0 ? Kind::zero : Kind::finite;
    default:
        // Without the integer bit this is an unnormal.
        return integerBit ? Kind::finite : Kind::invalid;
    }
}

inline bool isNonNumber(Kind kind) { return kind >= Kind::nan; }

// The real indefinite: the default NaN of an invalid operation.
inline Extended indefinite()
{
    return makeExtended(kSignBit, kSpecialExponent, 0xC000000000000000);
}

inline Extended quieted(Extended nan) { return {nan.significand | kQuietBit, nan.signExponent}; }

// The result of an operation with a NaN or a refused encoding among its
// operands (kindA or kindB is nan or invalid).
Extended nonNumberResult(Extended a, Kind kindA, Extended b, Kind kindB);

}  // namespace tevu::extended::detail
