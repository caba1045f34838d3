/*
 * Runs the allocation kernel on a recording heap and checks the log it leaves, first with blocks
 * supplied, then with each one refused. Each run starts from a reset heap, so the log holds that
 * run's requests alone.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "kernels/alloc.hpp"
#include "support/recording_heap.hpp"

namespace {

using namespace tevu;
using namespace tevu::testing;

constexpr Slot allSlots[] = {Slot::int16,   Slot::int32,   Slot::long32, Slot::int64,
                             Slot::float32, Slot::float64, Slot::ext80};

// The powers of two from 2^0 = 1 to 2^13 = 8192 make 14 counts.
constexpr std::uint32_t pairsPerCycle = 14;

TEST(AllocKernel, EveryCycleRequestsCounts1To8192OfTheSlotsSize)
{
    for (Slot slot : allSlots) {
        resetHeap();
        allocKernel(slot);
        const HeapLog& log = heapLog();
        ASSERT_EQ(log.requests.size(), std::size_t{allocCycles} * pairsPerCycle);
        std::uint32_t wrong = 0;
        for (std::size_t k = 0; k < log.requests.size(); ++k) {
            // The place in the cycle is the exponent: k = 13 expects 8192 and k = 14 starts again
            // at 1.
            const std::uint32_t expectedCount = std::uint32_t{1} << (k % pairsPerCycle);
            // Mismatches are added up so that a broken pattern gives one failure, not one for each
            // request.
            wrong += log.requests[k].count != expectedCount || log.requests[k].size != slotSize(slot);
        }
        EXPECT_EQ(wrong, 0u) << "requests out of the 1, 2, ..., 8192 pattern, slot size " << slotSize(slot);
        EXPECT_EQ(log.mostLive, 1u) << "more than one block live at a time";
        EXPECT_EQ(log.live, 0u) << "blocks left behind";
        EXPECT_EQ(log.nullReleases, 0u);
    }
}

TEST(AllocKernel, CarriesOnWhenTheHeapRefusesEveryBlock)
{
    resetHeap(0, true);
    allocKernel(Slot::ext80);
    const HeapLog& log = heapLog();
    EXPECT_EQ(log.requests.size(), std::size_t{allocCycles} * pairsPerCycle);
    // A refused block is still released, as null, so null releases match the requests one for one.
    EXPECT_EQ(log.nullReleases, std::uint32_t{allocCycles} * pairsPerCycle);
    EXPECT_EQ(log.live, 0u);
}

}  // namespace
