// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kernels/shift.hpp"
#include "kernels/store.hpp"

namespace {

using namespace tevu;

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
    std::vector<Elem> array(500000);
    array[7] = front;
    array[499992] = back;
    shiftRow(array.data(), 7);
    EXPECT_EQ(array[7], shiftedFront);
    EXPECT_EQ(array[499992], shiftedBack);
    EXPECT_EQ(array[6], 0);
    EXPECT_EQ(array[8], 0);
}

TEST(ShiftKernel, RowsShiftNonZeroValuesByEveryDistance)
{
    // int16: distances 0 and 1.
    expectRowOnNonZeroValues<std::int16_t>(-4, 16384, -2, -32768);
    expectRowOnNonZeroValues<std::int16_t>(-32768, 0x4001, -16384,
                                           static_cast<std::int16_t>(0x8002));
    // int32 and long32: distances 0 to 3, 6 bits in all.
    expectRowOnNonZeroValues<std::int32_t>(-1000000, 0x12345678, -15625,
                                           static_cast<std::int32_t>(0x8D159E00));
    expectRowOnNonZeroValues<std::int32_t>(-1, 1, -1, 64);
    // int64: distances 0 to 7, 28 bits in all, across both halves.
    expectRowOnNonZeroValues<std::int64_t>(std::int64_t{-1} << 62, 0x0123456789ABCDEF,
                                           std::int64_t{-1} << 34, 0x789ABCDEF0000000);
}

TEST(StoreKernel, EveryStoreWritesZeroAcrossTheWholeElement)
{
    std::vector<std::int64_t> wide(500000, -1);
    storeRow(wide.data(), 3);
    EXPECT_EQ(wide[3], 0);
    EXPECT_EQ(wide[2], -1);
    EXPECT_EQ(wide[4], -1);

    std::vector<std::int16_t> narrow(500000, -1);
    storeRow(narrow.data(), 9999);
    EXPECT_EQ(narrow[9999], 0);
    EXPECT_EQ(narrow[10000], -1);
}

}  // namespace
