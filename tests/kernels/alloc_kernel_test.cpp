// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <cstdint>

#include "kernels/alloc.hpp"
#include "support/recording_heap.hpp"

namespace {

using namespace tevu;
using namespace tevu::testing;

// Runs the churn kernel against a recording heap and judges it only by the log left behind. The
// heap is reset before each run, because the totals are compared with those of a single run. One
// test covers a heap that grants blocks, slot by slot; the other covers a heap that refuses them
// all.
struct ChurnSlot {
    const char* name;
    Slot slot;
    std::uint32_t elementSize;
};

const ChurnSlot churnSlots[] = {
    {"int16", Slot::int16, 2},  {"int32", Slot::int32, 4},     {"long32", Slot::long32, 4},
    {"int64", Slot::int64, 8},  {"float32", Slot::float32, 4}, {"float64", Slot::float64, 8},
    {"ext80", Slot::ext80, 12},
};

// 10000 cycles of 14 pairs: counts 1, 2, 4, ..., 8192, the largest power of
// two not above 9999, each of the slot's element size.
TEST(AllocKernel, EveryCycleRequestsCounts1To8192OfTheSlotsSize)
{
    for (const ChurnSlot& c : churnSlots) {
        resetHeap();
        allocKernel(c.slot);
        const HeapLog& log = heapLog();
        ASSERT_EQ(log.requests.size(), 140000u) << c.name;
        EXPECT_EQ(log.releases, 140000u) << c.name;
        std::uint32_t wrong = 0;
        for (std::size_t k = 0; k < log.requests.size(); ++k) {
            // The exponent restarts every 14 requests: k = 13 expects 8192 and k = 14 expects 1
            // again. Mismatches are summed so that a broken pattern gives one failure, not
            // thousands.
            const std::uint32_t expectedCount = std::uint32_t{1} << (k % 14);
            wrong +=
                log.requests[k].count != expectedCount || log.requests[k].size != c.elementSize;
        }
        EXPECT_EQ(wrong, 0u) << c.name << ": requests out of the 1, 2, ..., 8192 pattern";
        EXPECT_EQ(log.mostLive, 1u) << c.name << ": more than one block live at a time";
        EXPECT_EQ(log.live, 0u) << c.name << ": blocks left behind";
        EXPECT_EQ(log.nullReleases, 0u) << c.name;
    }
}

TEST(AllocKernel, CarriesOnWhenTheHeapRefusesEveryBlock)
{
    resetHeap(0, true);
    allocKernel(Slot::ext80);
    const HeapLog& log = heapLog();
    EXPECT_EQ(log.requests.size(), 140000u);
    // Each refused request still has its release, made with null, so the pairs stay complete.
    EXPECT_EQ(log.nullReleases, 140000u);
    EXPECT_EQ(log.live, 0u);
}

}  // namespace
