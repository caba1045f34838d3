// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// Reading elements back out of a released test array, and ext80 images.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/barriers.hpp"
#include "platform/ext80.hpp"

namespace tevu::testing {

template <typename Elem>
Elem elementAt(const std::vector<unsigned char>& bytes, std::uint32_t index)
{
    Elem value;
    std::memcpy(&value, bytes.data() + std::size_t{index} * sizeof(Elem), sizeof(Elem));
    return value;
}

// The element as it stands in memory, read after every pending store.
template <typename Elem>
Elem inMemory(const Elem& element)
{
    memoryFence();
    Elem copy;
    std::memcpy(&copy, &element, sizeof copy);
    return copy;
}

// An ext80 slot holding the 10-byte image (significand, then sign and
// exponent); the two bytes after the image hold `padding`.
inline Ext80Slot ext80Image(std::uint64_t significand, std::uint16_t signExponent,
                            unsigned char padding = 0)
{
    Ext80Slot slot;
    for (int k = 0; k < 8; ++k) {
        slot.bytes[k] = static_cast<unsigned char>(significand >> (8 * k));
    }
    slot.bytes[8] = static_cast<unsigned char>(signExponent);
    slot.bytes[9] = static_cast<unsigned char>(signExponent >> 8);
    slot.bytes[10] = padding;
    slot.bytes[11] = padding;
    return slot;
}

inline bool sameImage(const Ext80Slot& a, const Ext80Slot& b)
{
    return std::memcmp(a.bytes, b.bytes, 10) == 0;
}

inline const Ext80Slot plusInfinity80 = ext80Image(0x8000000000000000u, 0x7FFF);
inline const Ext80Slot minusOne80 = ext80Image(0x8000000000000000u, 0xBFFF);

// The value of a finite ext80 image, to double precision.
inline double ext80ToDouble(const Ext80Slot& slot)
{
    std::uint64_t significand = 0;
    for (int k = 7; k >= 0; --k) {
        significand = (significand << 8) | slot.bytes[k];
    }
    const unsigned signExponent = slot.bytes[8] | (unsigned{slot.bytes[9]} << 8);
    const int exponent = static_cast<int>(signExponent & 0x7FFF);
    const double magnitude = std::ldexp(static_cast<double>(significand), exponent - 16383 - 63);
    return (signExponent & 0x8000) != 0 ? -magnitude : magnitude;
}

}  // namespace tevu::testing
