/*
 * Checks the shift and store kernels at three levels: single shifts, one row on a local array, and
 * whole kernels on a recording heap. Shifts and rows get non-zero values with known results,
 * because a run on zeros says nothing about the arithmetic. A whole kernel requests and releases
 * its array itself, so those tests reset the heap, run the kernel and then read the heap's log, in
 * that order. One table drives both kernels over the slot kinds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kernels/shift.hpp"
#include "kernels/store.hpp"
#include "support/elements.hpp"
#include "support/recording_heap.hpp"

namespace {

using namespace tevu;
using namespace tevu::testing;

// The shift is done in 32 bits and the low 16 are kept: 16384 << 1 is 32768, which reads back as
// -32768, and -32768 << 1 is -65536, whose low half is 0. To the right the sign is copied in, so
// -1 stays -1.
TEST(ShiftKernel, Int16ShiftsAsASignWidened32BitValue)
{
    EXPECT_EQ(shiftRight(std::int16_t{-4}, 1), -2);
    EXPECT_EQ(shiftRight(std::int16_t{-1}, 1), -1);
    EXPECT_EQ(shiftRight(std::int16_t{-32768}, 1), -16384);
    EXPECT_EQ(shiftLeft(std::int16_t{16384}, 1), -32768);
    EXPECT_EQ(shiftLeft(std::int16_t{-32768}, 1), 0);
    EXPECT_EQ(shiftLeft(std::int16_t{-3}, 0), -3);
}

// A row shifts the front element right by 0 + 1 + ... + (s - 1) bits in all
// and the back element left by the same, s being the slot's size in bytes.
template <typename Elem>
void expectRowOnNonZeroValues(Elem front, Elem back, Elem shiftedFront, Elem shiftedBack)
{
    // The elements start at zero, so a write that strays to a neighbour of the front element
    // shows.
    std::vector<Elem> array(testArrayLength);
    array[7] = front;
    array[lastElement - 7] = back;
    shiftRow(array.data(), 7);
    EXPECT_EQ(array[7], shiftedFront);
    EXPECT_EQ(array[lastElement - 7], shiftedBack);
    EXPECT_EQ(array[6], 0);
    EXPECT_EQ(array[8], 0);
}

// Traced for int32: -1000000 >> 6 is exactly -15625, and 0x12345678 << 6 loses its top bits and
// leaves 0x8D159E00. For int64, 28 bits are seven hex digits, so 0123456 drops off the top.
TEST(ShiftKernel, RowsShiftNonZeroValuesByEveryDistance)
{
    // int16: distances 0 and 1.
    expectRowOnNonZeroValues<std::int16_t>(-4, 16384, -2, -32768);
    expectRowOnNonZeroValues<std::int16_t>(-32768, 0x4001, -16384, static_cast<std::int16_t>(0x8002));
    // int32 and long32: distances 0 to 3, 6 bits in all.
    expectRowOnNonZeroValues<std::int32_t>(-1000000, 0x12345678, -15625, static_cast<std::int32_t>(0x8D159E00));
    expectRowOnNonZeroValues<std::int32_t>(-1, 1, -1, 64);
    // int64: distances 0 to 7, 28 bits in all, across both halves.
    expectRowOnNonZeroValues<std::int64_t>(std::int64_t{-1} << 62, 0x0123456789ABCDEF, std::int64_t{-1} << 34,
                                           0x789ABCDEF0000000);
}

// The array kernels on a heap that fills blocks with a marker byte: exactly
// the first and the last 10000 elements change, and nothing else.
struct ArrayKernelCase {
    const char* name;
    void (*kernel)(Slot);
    Slot slot;
};

const ArrayKernelCase arrayKernels[] = {
    {"shift int16", shiftKernel, Slot::int16}, {"shift int32", shiftKernel, Slot::int32},
    {"shift long32", shiftKernel, Slot::long32}, {"shift int64", shiftKernel, Slot::int64},
    {"store int16", storeKernel, Slot::int16}, {"store int32", storeKernel, Slot::int32},
    {"store long32", storeKernel, Slot::long32}, {"store int64", storeKernel, Slot::int64},
};

// Must not be zero, or a stored zero would look untouched. Shifts change it too: an int16 of
// 0xA5A5 becomes 0xD2D2 to the right by 1 and 0x4B4A to the left.
constexpr unsigned char marker = 0xA5;

bool elementHoldsMarker(const std::vector<unsigned char>& bytes, std::uint32_t index, std::uint32_t size)
{
    for (std::uint32_t k = 0; k < size; ++k) {
        if (bytes[std::size_t{index} * size + k] != marker) {
            return false;
        }
    }
    return true;
}

TEST(ShiftAndStoreKernels, TouchOnlyTheFirstAndLast10000Elements)
{
    for (const ArrayKernelCase& c : arrayKernels) {
        resetHeap(marker);
        c.kernel(c.slot);
        const HeapLog& log = heapLog();
        ASSERT_EQ(log.releasedArrays.size(), 1u) << c.name;
        const auto& bytes = log.releasedArrays[0].bytes;
        const std::uint32_t size = slotSize(c.slot);
        std::uint32_t untouchedEnds = 0;
        std::uint32_t touchedMiddle = 0;
        for (std::uint32_t k = 0; k < testArrayLength; ++k) {
            // Row k works on elements k and lastElement - k, and the last row is rowCount - 1,
            // hence the strict comparison at the back.
            const bool inEnds = k < rowCount || k > lastElement - rowCount;
            const bool holdsMarker = elementHoldsMarker(bytes, k, size);
            untouchedEnds += inEnds && holdsMarker;
            touchedMiddle += !inEnds && !holdsMarker;
        }
        const bool isStore = c.kernel == storeKernel;
        // The store kernel writes front elements only.
        EXPECT_EQ(untouchedEnds, isStore ? rowCount : 0u) << c.name;
        EXPECT_EQ(touchedMiddle, 0u) << c.name;
    }
}

TEST(ShiftAndStoreKernels, ZeroFilledArraysStayZeroAndAreReleased)
{
    for (const ArrayKernelCase& c : arrayKernels) {
        resetHeap();
        c.kernel(c.slot);
        const HeapLog& log = heapLog();
        ASSERT_EQ(log.requests.size(), 1u) << c.name;
        EXPECT_EQ(log.requests[0].count, testArrayLength) << c.name;
        EXPECT_EQ(log.requests[0].size, slotSize(c.slot)) << c.name;
        EXPECT_EQ(log.live, 0u) << c.name;
        ASSERT_EQ(log.releasedArrays.size(), 1u) << c.name;
        // ASSERT rather than EXPECT, so that a bad array ends the test at its first wrong byte
        // instead of reporting each one.
        for (unsigned char byte : log.releasedArrays[0].bytes) {
            ASSERT_EQ(byte, 0) << c.name;
        }
    }
}

TEST(StoreKernel, EveryStoreWritesZeroAcrossTheWholeElement)
{
    // With every bit set beforehand, a store narrower than the element would leave ones behind and
    // the value would not be 0.
    std::vector<std::int64_t> wide(testArrayLength, -1);
    storeRow(wide.data(), 3);
    EXPECT_EQ(wide[3], 0);
    EXPECT_EQ(wide[2], -1);
    EXPECT_EQ(wide[4], -1);

    std::vector<std::int16_t> narrow(testArrayLength, -1);
    storeRow(narrow.data(), 9999);
    EXPECT_EQ(narrow[9999], 0);
    EXPECT_EQ(narrow[10000], -1);
}

}  // namespace
