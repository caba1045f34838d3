// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kernels/alloc.hpp"
#include "kernels/arith.hpp"
#include "kernels/battery.hpp"
#include "kernels/shift.hpp"
#include "kernels/store.hpp"
#include "support/array_image.hpp"
#include "support/captured_output.hpp"
#include "support/recording_heap.hpp"

namespace {

using namespace tevu;
using namespace tevu::testing;

// The battery on a heap that fills every block with a marker byte, so that
// each family leaves its own signature on its test array:
//   shift changes both ends: the marker shifted right (with its sign) and
//     left by 0 + 1 + ... + (s - 1) bits, 1, 6 or 28 in all;
//   store zeroes the front elements only; the back ones keep the marker;
//   arithmetic ends with the worked values of a whole row: the front's first
//     multiplication by j = 0 clears the marker, and the back converges to the
//     same values from it (int64 to -1, the fixed point of (b - j) / (j + 1)
//     for a negative b, where the zero fill gives 0).
// Every element between the ends, and the ext80 padding, keeps the marker.
constexpr unsigned char marker = 0xA5;

struct ArraySignature {
    const char* name;
    std::uint32_t elementSize;
    ElementBytes front;
    ElementBytes back;
};

const ArraySignature arraySignatures[] = {
    {"01 shift int16", 2, hostBytes(std::uint16_t{0xD2D2}), hostBytes(std::uint16_t{0x4B4A})},
    {"02 shift int32", 4, hostBytes(std::uint32_t{0xFE969696}),
     hostBytes(std::uint32_t{0x69696940})},
    {"03 shift long32", 4, hostBytes(std::uint32_t{0xFE969696}),
     hostBytes(std::uint32_t{0x69696940})},
    {"04 shift int64", 8, hostBytes(std::uint64_t{0xFFFFFFFA5A5A5A5A}),
     hostBytes(std::uint64_t{0x5A5A5A5A50000000})},
    {"05 store int16", 2, filledBytes(0, 2), filledBytes(marker, 2)},
    {"06 store int32", 4, filledBytes(0, 4), filledBytes(marker, 4)},
    {"07 store long32", 4, filledBytes(0, 4), filledBytes(marker, 4)},
    {"08 store int64", 8, filledBytes(0, 8), filledBytes(marker, 8)},
    {"09 arith int16", 2, hostBytes(std::uint16_t{19524}), hostBytes(std::uint16_t{36322})},
    {"10 arith int32", 4, hostBytes(std::uint32_t{1859865668}), hostBytes(std::uint32_t{41})},
    {"11 arith long32", 4, hostBytes(std::uint32_t{1859865668}), hostBytes(std::uint32_t{41})},
    {"12 arith int64", 8, hostBytes(std::uint64_t{10918821266552736836u}),
     hostBytes(std::uint64_t{0xFFFFFFFFFFFFFFFF})},
    {"13 arith float32", 4, hostBytes(std::uint32_t{0x7F800000}),
     hostBytes(std::uint32_t{0xBF800000})},
    {"14 arith float64", 8, hostBytes(std::uint64_t{0x7FF0000000000000}),
     hostBytes(std::uint64_t{0xBFF0000000000000})},
    {"15 arith ext80", 12, ext80Bytes(0x8000000000000000u, 0x7FFF, marker),
     ext80Bytes(0x8000000000000000u, 0xBFFF, marker)},
};

// Positions 16 to 22: 10000 cycles of 14 pairs each, of these element sizes.
const std::uint32_t churnElementSizes[] = {2, 4, 4, 8, 4, 8, 12};

TEST(Battery, RunsEachKernelInOrderAsItsWorkShowsOneBlockAtATime)
{
    resetHeap(marker);
    startCapture(Stream::output);
    startCapture(Stream::error);
    runBattery();
    EXPECT_EQ(finishCapture(Stream::output), "");
    EXPECT_EQ(finishCapture(Stream::error), "");
    const HeapLog& log = heapLog();

    ASSERT_EQ(log.requests.size(), 15u + 7u * 140000u);
    ASSERT_EQ(log.releasedArrays.size(), 15u);
    for (std::size_t k = 0; k < 15; ++k) {
        const ArraySignature& expected = arraySignatures[k];
        EXPECT_EQ(log.requests[k].count, 500000u) << expected.name;
        EXPECT_EQ(log.requests[k].size, expected.elementSize) << expected.name;
        const ArrayMismatches wrong =
            compareArray(log.releasedArrays[k].bytes, expected.front, expected.back,
                         filledBytes(marker, expected.elementSize));
        EXPECT_FALSE(wrong.wrongLength) << expected.name;
        EXPECT_EQ(wrong.fronts, 0u)
            << expected.name << ": front elements without the family's signature";
        EXPECT_EQ(wrong.backs, 0u)
            << expected.name << ": back elements without the family's signature";
        EXPECT_EQ(wrong.between, 0u) << expected.name << ": elements between the ends were written";
    }
    for (std::size_t kernel = 0; kernel < 7; ++kernel) {
        const HeapRequest* first = log.requests.data() + 15 + kernel * 140000;
        std::uint32_t wrong = 0;
        for (std::size_t k = 0; k < 140000; ++k) {
            wrong += first[k].count != std::uint32_t{1} << (k % 14) ||
                     first[k].size != churnElementSizes[kernel];
        }
        EXPECT_EQ(wrong, 0u) << "position " << 16 + kernel
                             << ": requests outside its 1, 2, ..., 8192 pattern";
    }
    EXPECT_EQ(log.releases, 15u + 7u * 140000u);
    EXPECT_EQ(log.mostLive, 1u);
    EXPECT_EQ(log.live, 0u);
}

#if GTEST_HAS_DEATH_TEST

// A test array the heap cannot supply stops the run with a message naming the
// program and the size, and status 1; the kernel never writes through null.
struct RefusedArrayCase {
    void (*kernel)(Slot);
    Slot slot;
    const char* message;
};

const RefusedArrayCase refusedArrays[] = {
    {shiftKernel, Slot::int16,
     "tevu: cannot allocate a test array of 500000 elements of 2 bytes \\(1000000 bytes\\)"},
    {storeKernel, Slot::int64,
     "tevu: cannot allocate a test array of 500000 elements of 8 bytes \\(4000000 bytes\\)"},
    {arithKernel, Slot::ext80,
     "tevu: cannot allocate a test array of 500000 elements of 12 bytes \\(6000000 bytes\\)"},
};

TEST(BatteryDeathTest, ARefusedTestArrayStopsTheRunWithStatus1)
{
    for (const RefusedArrayCase& c : refusedArrays) {
        EXPECT_EXIT(
            {
                resetHeap(0, true);
                c.kernel(c.slot);
            },
            ::testing::ExitedWithCode(1), c.message);
    }
}

#else

TEST(BatteryDeathTest, ARefusedTestArrayStopsTheRunWithStatus1)
{
    GTEST_SKIP() << "a death test needs a process to fork, which WASI has not: the program tests "
                    "refuse a test array there by capping the program's memory";
}

#endif

}  // namespace
