// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The kernels as the source writes them, compiled with every element access
// counted (TEVU_COUNT_ACCESSES): each of the 22 kernels asks for exactly its
// listed reads and writes, of the slot's full width, and exactly its listed
// heap calls. The cachegrind check shows that the optimised build keeps them;
// this shows that the source asks for no more and no fewer.

#include <gtest/gtest.h>

#include <cstdint>

#include "kernels/access.hpp"
#include "kernels/battery.hpp"
#include "support/recording_heap.hpp"

namespace {

using namespace tevu;
using namespace tevu::testing;

struct KernelWork {
    const char* name;
    BatteryEntry entry;
    std::uint64_t reads;
    std::uint64_t writes;
    std::uint32_t width;  // bytes per access: the slot's size, 10 for the ext80 image
    std::uint32_t heapPairs;
};

// The listed work, worked out by hand:
//   shift on an s-byte slot: 10000 rows x s distances x 1 read-modify-write on
//     each of the two elements = 20000 x s reads and as many writes;
//   store: 10000 rows x 10000 writes = 100000000 writes, no reads;
//   arithmetic: 10000 rows x 5000 counters x 4 steps = 200000000 of each;
//   churn: 10000 cycles x 14 pairs = 140000 allocations and releases.
// Every array kernel allocates and releases its one test array.
const KernelWork listedWork[] = {
    {"01 shift int16", {Family::shift, Slot::int16}, 40000, 40000, 2, 1},
    {"02 shift int32", {Family::shift, Slot::int32}, 80000, 80000, 4, 1},
    {"03 shift long32", {Family::shift, Slot::long32}, 80000, 80000, 4, 1},
    {"04 shift int64", {Family::shift, Slot::int64}, 160000, 160000, 8, 1},
    {"05 store int16", {Family::store, Slot::int16}, 0, 100000000, 2, 1},
    {"06 store int32", {Family::store, Slot::int32}, 0, 100000000, 4, 1},
    {"07 store long32", {Family::store, Slot::long32}, 0, 100000000, 4, 1},
    {"08 store int64", {Family::store, Slot::int64}, 0, 100000000, 8, 1},
    {"09 arith int16", {Family::arith, Slot::int16}, 200000000, 200000000, 2, 1},
    {"10 arith int32", {Family::arith, Slot::int32}, 200000000, 200000000, 4, 1},
    {"11 arith long32", {Family::arith, Slot::long32}, 200000000, 200000000, 4, 1},
    {"12 arith int64", {Family::arith, Slot::int64}, 200000000, 200000000, 8, 1},
    {"13 arith float32", {Family::arith, Slot::float32}, 200000000, 200000000, 4, 1},
    {"14 arith float64", {Family::arith, Slot::float64}, 200000000, 200000000, 8, 1},
    {"15 arith ext80", {Family::arith, Slot::ext80}, 200000000, 200000000, 10, 1},
    {"16 alloc int16", {Family::alloc, Slot::int16}, 0, 0, 0, 140000},
    {"17 alloc int32", {Family::alloc, Slot::int32}, 0, 0, 0, 140000},
    {"18 alloc long32", {Family::alloc, Slot::long32}, 0, 0, 0, 140000},
    {"19 alloc int64", {Family::alloc, Slot::int64}, 0, 0, 0, 140000},
    {"20 alloc float32", {Family::alloc, Slot::float32}, 0, 0, 0, 140000},
    {"21 alloc float64", {Family::alloc, Slot::float64}, 0, 0, 0, 140000},
    {"22 alloc ext80", {Family::alloc, Slot::ext80}, 0, 0, 0, 140000},
};

TEST(ExactWork, EveryKernelMakesExactlyItsListedAccessesAndHeapCalls)
{
    std::uint64_t totalReads = 0;
    std::uint64_t totalWrites = 0;
    for (const KernelWork& kernel : listedWork) {
        resetHeap();
        elementAccessCounts = {};
        runKernel(kernel.entry);
        const ElementAccessCounts counts = elementAccessCounts;
        const HeapLog& log = heapLog();

        EXPECT_EQ(counts.reads, kernel.reads) << kernel.name;
        EXPECT_EQ(counts.writes, kernel.writes) << kernel.name;
        EXPECT_EQ(counts.readBytes, kernel.reads * kernel.width)
            << kernel.name << ": reads of another width";
        EXPECT_EQ(counts.writtenBytes, kernel.writes * kernel.width)
            << kernel.name << ": writes of another width";
        EXPECT_EQ(log.requests.size(), kernel.heapPairs) << kernel.name << ": allocations";
        EXPECT_EQ(log.releases, kernel.heapPairs) << kernel.name << ": releases";
        totalReads += counts.reads;
        totalWrites += counts.writes;
    }
    // The battery as a whole, the figures the cachegrind check holds tevu to.
    EXPECT_EQ(totalReads, 1400360000u);
    EXPECT_EQ(totalWrites, 1800360000u);
}

}  // namespace
