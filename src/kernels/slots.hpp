// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <limits>

#include "platform/ext80.hpp"

namespace tevu {

// The seven element types of the battery. Their widths are fixed, whatever
// the target's native types: they decide how much memory each kernel touches.
enum class Slot { int16, int32, long32, int64, float32, float64, ext80 };

constexpr std::uint32_t slotSize(Slot slot)
{
    switch (slot) {
    case Slot::int16: return 2;
    case Slot::int32:
    case Slot::long32: return 4;
    case Slot::int64: return 8;
    case Slot::float32: return 4;
    case Slot::float64: return 8;
    case Slot::ext80: return 12;
    }
    return 0;
}

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4,
              "float32 needs IEEE single");
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8,
              "float64 needs IEEE double");
static_assert(sizeof(Ext80Slot) == 12 && alignof(Ext80Slot) == 1,
              "ext80 elements lie 12 bytes apart");

// The element type that holds one slot's value in memory. int32 and long32
// share a representation; they are separate slots with kernels of their own.
template <Slot S>
struct SlotElement;
template <>
struct SlotElement<Slot::int16> {
    using type = std::int16_t;
};
template <>
struct SlotElement<Slot::int32> {
    using type = std::int32_t;
};
template <>
struct SlotElement<Slot::long32> {
    using type = std::int32_t;
};
template <>
struct SlotElement<Slot::int64> {
    using type = std::int64_t;
};
template <>
struct SlotElement<Slot::float32> {
    using type = float;
};
template <>
struct SlotElement<Slot::float64> {
    using type = double;
};
template <>
struct SlotElement<Slot::ext80> {
    using type = Ext80Slot;
};

template <Slot S>
using SlotElem = typename SlotElement<S>::type;

static_assert(sizeof(SlotElem<Slot::int16>) == slotSize(Slot::int16));
static_assert(sizeof(SlotElem<Slot::int32>) == slotSize(Slot::int32));
static_assert(sizeof(SlotElem<Slot::long32>) == slotSize(Slot::long32));
static_assert(sizeof(SlotElem<Slot::int64>) == slotSize(Slot::int64));
static_assert(sizeof(SlotElem<Slot::float32>) == slotSize(Slot::float32));
static_assert(sizeof(SlotElem<Slot::float64>) == slotSize(Slot::float64));
static_assert(sizeof(SlotElem<Slot::ext80>) == slotSize(Slot::ext80));

// Test array geometry: 500000 elements, of which the kernels use the first and
// the last 10000. Row i works on the front element i and the back element
// lastIndex - i.
constexpr std::uint32_t testArrayLength = 500000;
constexpr std::uint32_t rowCount = 10000;
constexpr std::uint32_t lastIndex = testArrayLength - 1;

}  // namespace tevu
