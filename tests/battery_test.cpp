/*
 * Runs the whole battery on a recording heap and checks from its log that the kernels ask for
 * blocks in the expected order and sizes, hold one at a time and return them, with nothing
 * printed. Single kernels then run on a heap that refuses them, to check how the program ends.
 */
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
#include "support/recording_heap.hpp"

namespace {

using namespace tevu;
using namespace tevu::testing;

TEST(Battery, RunsTheKernelsInOrderOneBlockAtATimeAndLeavesNothingBehind)
{
    resetHeap();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    runBattery();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    const HeapLog& log = heapLog();
    // Positions 1 to 15 each take one test array; their element sizes, in order.
    const std::uint32_t arraySizes[] = {2, 4, 4, 8, 2, 4, 4, 8, 2, 4, 4, 8, 4, 8, 12};
    // Positions 16 to 22 churn 140000 blocks each, of these element sizes.
    const std::uint32_t churnSizes[] = {2, 4, 4, 8, 4, 8, 12};
    // One churn cycle requests 14 blocks, of 1, 2, 4 and so on up to 8192 elements.
    const std::size_t churnPairs = std::size_t{allocCycles} * 14;

    // Must stop the test on a mismatch, because the loops below index the log up to this total: 15
    // arrays and 7 times 140000 blocks, 980015 in all.
    ASSERT_EQ(log.requests.size(), std::size(arraySizes) + std::size(churnSizes) * churnPairs);
    for (std::size_t k = 0; k < std::size(arraySizes); ++k) {
        EXPECT_EQ(log.requests[k].count, testArrayLength) << "position " << k + 1;
        EXPECT_EQ(log.requests[k].size, arraySizes[k]) << "position " << k + 1;
    }
    for (std::size_t kernel = 0; kernel < std::size(churnSizes); ++kernel) {
        // Skips the 15 arrays and the churn kernels before this one: kernel 2 starts at request 15
        // + 280000 = 280015.
        const auto* first = log.requests.data() + std::size(arraySizes) + kernel * churnPairs;
        EXPECT_EQ(first[0].count, 1u);
        EXPECT_EQ(first[13].count, 8192u);
        for (std::size_t k = 0; k < churnPairs; ++k) {
            // Stops at the first wrong size, which could otherwise be reported 140000 times per
            // kernel.
            ASSERT_EQ(first[k].size, churnSizes[kernel]) << "position " << 16 + kernel;
        }
    }
    EXPECT_EQ(log.releasedArrays.size(), std::size(arraySizes));
    EXPECT_EQ(log.mostLive, 1u);
    EXPECT_EQ(log.live, 0u);
}

// A test array the heap cannot supply stops the run with a message naming the
// program and the size, and status 1; the kernel never writes through null.
struct RefusedArrayCase {
    void (*kernel)(Slot);
    Slot slot;
    const char* message;
};

// The messages are matched as regular expressions, hence the escaped parentheses. An ext80 element
// takes 12 bytes, so its array needs 500000 * 12 = 6000000.
const RefusedArrayCase refusedArrays[] = {
    {shiftKernel, Slot::int16, "tevu: cannot allocate a test array of 500000 elements of 2 bytes \\(1000000 bytes\\)"},
    {storeKernel, Slot::int64, "tevu: cannot allocate a test array of 500000 elements of 8 bytes \\(4000000 bytes\\)"},
    {arithKernel, Slot::ext80, "tevu: cannot allocate a test array of 500000 elements of 12 bytes \\(6000000 bytes\\)"},
};

TEST(BatteryDeathTest, ARefusedTestArrayStopsTheRunWithStatus1)
{
    for (const RefusedArrayCase& c : refusedArrays) {
        // The statement runs in a child process, so neither its exit nor its refusing heap reaches
        // the other tests; the message is looked for in the child's standard error.
        EXPECT_EXIT(
            {
                resetHeap(0, true);
                c.kernel(c.slot);
            },
            ::testing::ExitedWithCode(1), c.message);
    }
}

}  // namespace
