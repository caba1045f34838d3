// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// Every element of every array kernel's test array when the kernel ends, from
// the benchmark's own start: the heap's zero fill.

#include <gtest/gtest.h>

#include <cstdint>

#include "kernels/arith.hpp"
#include "kernels/shift.hpp"
#include "kernels/store.hpp"
#include "support/array_image.hpp"
#include "support/recording_heap.hpp"

namespace {

using namespace tevu;
using namespace tevu::testing;

struct ArrayKernelEnd {
    const char* name;
    void (*kernel)(Slot);
    Slot slot;
    std::uint32_t elementSize;
    ElementBytes front;  // each of the first 10000 elements at the end
    ElementBytes back;   // each of the last 10000
};

// The final values: shifts and stores leave zero as zero; the arithmetic rows
// end with the worked values of a whole row (integers in the host's byte
// order, reals by their bit patterns: +infinity in front, -1 at the back).
// The ext80 padding bytes keep the zero fill.
const ArrayKernelEnd arrayKernelEnds[] = {
    {"shift int16", shiftKernel, Slot::int16, 2, filledBytes(0, 2), filledBytes(0, 2)},
    {"shift int32", shiftKernel, Slot::int32, 4, filledBytes(0, 4), filledBytes(0, 4)},
    {"shift long32", shiftKernel, Slot::long32, 4, filledBytes(0, 4), filledBytes(0, 4)},
    {"shift int64", shiftKernel, Slot::int64, 8, filledBytes(0, 8), filledBytes(0, 8)},
    {"store int16", storeKernel, Slot::int16, 2, filledBytes(0, 2), filledBytes(0, 2)},
    {"store int32", storeKernel, Slot::int32, 4, filledBytes(0, 4), filledBytes(0, 4)},
    {"store long32", storeKernel, Slot::long32, 4, filledBytes(0, 4), filledBytes(0, 4)},
    {"store int64", storeKernel, Slot::int64, 8, filledBytes(0, 8), filledBytes(0, 8)},
    {"arith int16", arithKernel, Slot::int16, 2, hostBytes(std::uint16_t{19524}),
     hostBytes(std::uint16_t{36322})},
    {"arith int32", arithKernel, Slot::int32, 4, hostBytes(std::uint32_t{1859865668}),
     hostBytes(std::uint32_t{41})},
    {"arith long32", arithKernel, Slot::long32, 4, hostBytes(std::uint32_t{1859865668}),
     hostBytes(std::uint32_t{41})},
    {"arith int64", arithKernel, Slot::int64, 8, hostBytes(std::uint64_t{10918821266552736836u}),
     hostBytes(std::uint64_t{0})},
    {"arith float32", arithKernel, Slot::float32, 4, hostBytes(std::uint32_t{0x7F800000}),
     hostBytes(std::uint32_t{0xBF800000})},
    {"arith float64", arithKernel, Slot::float64, 8, hostBytes(std::uint64_t{0x7FF0000000000000}),
     hostBytes(std::uint64_t{0xBFF0000000000000})},
    {"arith ext80", arithKernel, Slot::ext80, 12, ext80Bytes(0x8000000000000000u, 0x7FFF, 0),
     ext80Bytes(0x8000000000000000u, 0xBFFF, 0)},
};

// One zero-filled test array of 500000 elements of the slot's size, released
// at the end; every element of both ends holds its final value and every
// element between them is still zero.
TEST(ArrayKernels, EveryElementEndsWithItsFinalValueAndTheMiddleStaysZero)
{
    for (const ArrayKernelEnd& c : arrayKernelEnds) {
        resetHeap();
        c.kernel(c.slot);
        const HeapLog& log = heapLog();
        ASSERT_EQ(log.requests.size(), 1u) << c.name;
        EXPECT_EQ(log.requests[0].count, 500000u) << c.name;
        EXPECT_EQ(log.requests[0].size, c.elementSize) << c.name;
        EXPECT_EQ(log.live, 0u) << c.name << ": the test array was not released";
        ASSERT_EQ(log.releasedArrays.size(), 1u) << c.name;

        const ArrayMismatches wrong = compareArray(log.releasedArrays[0].bytes, c.front, c.back,
                                                   filledBytes(0, c.elementSize));
        EXPECT_FALSE(wrong.wrongLength) << c.name;
        EXPECT_EQ(wrong.fronts, 0u) << c.name << ": front elements without their final value";
        EXPECT_EQ(wrong.backs, 0u) << c.name << ": back elements without their final value";
        EXPECT_EQ(wrong.between, 0u)
            << c.name << ": elements between the ends that are no longer zero";
    }
}

}  // namespace
