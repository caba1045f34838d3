// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The platform's heap unit itself, against the C library: what heapAlloc and
// heapRelease hand on to calloc and free, and what the caller gets back.

#include <gtest/gtest.h>

#include <cstdint>

#include "kernels/alloc.hpp"
#include "kernels/shift.hpp"
#include "kernels/store.hpp"
#include "platform/c_heap_calls.hpp"
#include "platform/heap.hpp"

namespace {

using namespace tevu;
using namespace tevu::testing;

struct BlockShape {
    const char* name;
    std::uint32_t count;
    std::uint32_t size;
};

// The smallest and largest churn blocks and the test arrays of the narrowest
// and widest slots: the allocator serves the first from its free lists and the
// others from larger chunks or fresh mappings.
const BlockShape blockShapes[] = {
    {"one int16", 1, 2},
    {"8192 int64", 8192, 8},
    {"8192 ext80", 8192, 12},
    {"int16 test array", 500000, 2},
    {"ext80 test array", 500000, 12},
};

// Each block is released dirty and asked for again: the allocator hands the
// same memory back, and only a zero fill makes it zero. Each call reaches the
// C library exactly once, with the caller's count and size unchanged.
TEST(HeapUnit, EveryBlockIsZeroFilledAndEachCallReachesTheCLibraryOnce)
{
    for (const BlockShape& shape : blockShapes) {
        for (int round = 0; round < 3; ++round) {
            startRecording(4, true);
            void* block = heapAlloc(shape.count, shape.size);
            std::uint64_t nonZeroBytes = 0;
            if (block != nullptr) {
                const auto* bytes = static_cast<const unsigned char*>(block);
                for (std::uint64_t k = 0; k < std::uint64_t{shape.count} * shape.size; ++k) {
                    nonZeroBytes += bytes[k] != 0;
                }
            }
            heapRelease(block);
            const CHeapCalls& calls = stopRecording();

            ASSERT_NE(block, nullptr) << shape.name;
            EXPECT_EQ(nonZeroBytes, 0u) << shape.name << ", round " << round;
            // Every round runs on, so that a block obtained some other way
            // still shows whether it came back zero-filled.
            EXPECT_EQ(calls.callocCount, 1u) << shape.name;
            if (calls.callocCount == 1) {
                EXPECT_EQ(calls.callocs[0].count, shape.count) << shape.name;
                EXPECT_EQ(calls.callocs[0].size, shape.size) << shape.name;
                EXPECT_EQ(calls.callocs[0].block, block) << shape.name;
            }
            EXPECT_EQ(calls.freeCount, 1u) << shape.name;
            if (calls.freeCount == 1) {
                EXPECT_EQ(calls.frees[0], block) << shape.name;
            }
        }
    }
}

struct ChurnCase {
    const char* name;
    Slot slot;
    std::size_t elementSize;
};

const ChurnCase churnCases[] = {
    {"int16", Slot::int16, 2},  {"int32", Slot::int32, 4},     {"long32", Slot::long32, 4},
    {"int64", Slot::int64, 8},  {"float32", Slot::float32, 4}, {"float64", Slot::float64, 8},
    {"ext80", Slot::ext80, 12},
};

// Every churn pair reaches calloc and free, in the build's own optimisation:
// an optimiser that sees a block nobody reads (link-time inlining of the heap
// unit into the kernel) deletes the pair unless the unit hides the block.
TEST(HeapUnit, EveryChurnPairReachesCallocAndFree)
{
    constexpr std::size_t pairs = 10000 * 14;
    for (const ChurnCase& c : churnCases) {
        startRecording(pairs);
        allocKernel(c.slot);
        const CHeapCalls& calls = stopRecording();

        ASSERT_EQ(calls.callocCount, pairs) << c.name;
        ASSERT_EQ(calls.freeCount, pairs) << c.name;
        std::size_t wrongRequests = 0;
        std::size_t notReleasedAtOnce = 0;
        for (std::size_t k = 0; k < pairs; ++k) {
            const std::size_t expectedCount = std::size_t{1} << (k % 14);
            wrongRequests +=
                calls.callocs[k].count != expectedCount || calls.callocs[k].size != c.elementSize;
            notReleasedAtOnce += calls.frees[k] != calls.callocs[k].block;
        }
        EXPECT_EQ(wrongRequests, 0u)
            << c.name << ": requests outside 1, 2, 4, ..., 8192 elements of its size";
        EXPECT_EQ(notReleasedAtOnce, 0u)
            << c.name << ": a block not released right after its allocation";
    }
}

struct ArrayKernelCase {
    const char* name;
    void (*kernel)(Slot);
    Slot slot;
    std::size_t elementSize;
};

// The cheapest array kernels of two families: their test array is one calloc
// of 500000 elements and one free of that block.
const ArrayKernelCase arrayKernels[] = {
    {"shift int16", shiftKernel, Slot::int16, 2},
    {"store int64", storeKernel, Slot::int64, 8},
};

TEST(HeapUnit, AnArrayKernelTakesItsTestArrayFromCallocAndReturnsItToFree)
{
    for (const ArrayKernelCase& c : arrayKernels) {
        startRecording(4);
        c.kernel(c.slot);
        const CHeapCalls& calls = stopRecording();

        ASSERT_EQ(calls.callocCount, 1u) << c.name;
        EXPECT_EQ(calls.callocs[0].count, 500000u) << c.name;
        EXPECT_EQ(calls.callocs[0].size, c.elementSize) << c.name;
        ASSERT_EQ(calls.freeCount, 1u) << c.name;
        EXPECT_EQ(calls.frees[0], calls.callocs[0].block) << c.name;
    }
}

}  // namespace
