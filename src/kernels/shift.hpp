// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

#include "kernels/access.hpp"
#include "kernels/slots.hpp"

namespace tevu {

// Shifts array elements in place: per row, the front element right
// (arithmetically) and the back element left, by 0 up to the slot's size in
// bytes minus one. Integer slots only.
void shiftKernel(Slot slot);

// int16 is shifted as its sign-widened 32-bit value; the low 16 bits are kept.
inline std::int16_t shiftRight(std::int16_t value, std::uint32_t distance)
{
    return static_cast<std::int16_t>(std::int32_t{value} >> distance);
}

inline std::int16_t shiftLeft(std::int16_t value, std::uint32_t distance)
{
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(std::int32_t{value}) << distance);
}

inline std::int32_t shiftRight(std::int32_t value, std::uint32_t distance)
{
    return value >> distance;
}

inline std::int32_t shiftLeft(std::int32_t value, std::uint32_t distance)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << distance);
}

inline std::int64_t shiftRight(std::int64_t value, std::uint32_t distance)
{
    return value >> distance;
}

inline std::int64_t shiftLeft(std::int64_t value, std::uint32_t distance)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(value) << distance);
}

// One row: `sizeof(Elem)` read-modify-write pairs on a[i] and a[lastIndex - i].
// The inner loop is unrolled whole, so each shift has a constant distance.
template <typename Elem>
inline void shiftRow(Elem* array, std::uint32_t frontIndex)
{
    const std::uint32_t backIndex = lastIndex - frontIndex;
#pragma GCC unroll 8
    for (std::uint32_t distance = 0; distance < std::uint32_t{sizeof(Elem)}; ++distance) {
        storeElem(array, frontIndex, shiftRight(loadElem(array, frontIndex), distance));
        storeElem(array, backIndex, shiftLeft(loadElem(array, backIndex), distance));
    }
}

}  // namespace tevu
