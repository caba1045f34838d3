// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The expected contents of a released test array, element by element, as
// exact bytes in the host's byte order: every target must end each kernel
// with the same values, stored the way the host stores them.

#include <cstdint>
#include <cstring>
#include <vector>

#include "support/elements.hpp"

namespace tevu::testing {

// One element's bytes, the slot's whole width (12 for ext80, padding included).
struct ElementBytes {
    std::uint32_t size;
    unsigned char bytes[12];
};

// The bytes of an integer, or of a real given by its bit pattern, as the host
// stores it.
template <typename T>
ElementBytes hostBytes(T value)
{
    static_assert(sizeof(T) <= 12);
    ElementBytes element{sizeof(T), {}};
    std::memcpy(element.bytes, &value, sizeof(T));
    return element;
}

// An ext80 slot: the 10-byte little-endian image (significand, then sign and
// exponent) and two bytes of padding.
inline ElementBytes ext80Bytes(std::uint64_t significand, std::uint16_t signExponent,
                               unsigned char padding)
{
    ElementBytes element{12, {}};
    const Ext80Slot slot = ext80Image(significand, signExponent, padding);
    std::memcpy(element.bytes, slot.bytes, sizeof slot.bytes);
    return element;
}

// An element whose every byte is `byte`.
inline ElementBytes filledBytes(unsigned char byte, std::uint32_t size)
{
    ElementBytes element{size, {}};
    std::memset(element.bytes, byte, size);
    return element;
}

// How many elements of each part of a released test array of 500000 elements
// differ from what they should hold: the first 10000 (fronts), the last 10000
// (backs) and the 480000 between, which must still hold the heap's fill.
struct ArrayMismatches {
    std::uint32_t fronts = 0;
    std::uint32_t backs = 0;
    std::uint32_t between = 0;
    bool wrongLength = false;
};

inline ArrayMismatches compareArray(const std::vector<unsigned char>& bytes,
                                    const ElementBytes& front, const ElementBytes& back,
                                    const ElementBytes& fill)
{
    ArrayMismatches result;
    const std::size_t size = fill.size;
    if (bytes.size() != std::size_t{500000} * size || front.size != size || back.size != size) {
        result.wrongLength = true;
        return result;
    }
    for (std::size_t k = 0; k < 500000; ++k) {
        const unsigned char* element = bytes.data() + k * size;
        if (k < 10000) {
            result.fronts += std::memcmp(element, front.bytes, size) != 0;
        } else if (k >= 490000) {
            result.backs += std::memcmp(element, back.bytes, size) != 0;
        } else {
            result.between += std::memcmp(element, fill.bytes, size) != 0;
        }
    }
    return result;
}

}  // namespace tevu::testing
