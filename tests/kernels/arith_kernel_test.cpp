// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "kernels/arith.hpp"
#include "support/elements.hpp"
#include "support/recording_heap.hpp"

namespace {

using namespace tevu;
using namespace tevu::testing;

// Follows the arithmetic on a zero-filled array, where row 0 works on the first and the last
// element. At counter j the front f becomes (f + j) * j and the back b becomes (b - j) / (j + 1).
// Integer slots take five single steps, then a whole row on a fresh array; real slots are stepped
// to the end of the row to find where they overflow and settle.
template <Slot S>
std::vector<SlotElem<S>> freshArray()
{
    return std::vector<SlotElem<S>>(500000);
}

// Going through the element's own unsigned type stops sign extension: an int16 of -29214 gives
// 36322, not a number near 2^64.
template <typename Elem>
std::uint64_t unsignedBits(Elem value)
{
    return static_cast<std::make_unsigned_t<Elem>>(value);
}

// The front element after j = 0, 2, 4, 6, 8, on every slot.
const std::uint64_t workedFront[] = {0, 4, 32, 228, 1888};

template <Slot S>
void expectIntegerWorkedRow(const std::uint64_t (&back)[5], std::uint64_t rowFront,
                            std::uint64_t rowBack)
{
    auto array = freshArray<S>();
    for (std::uint32_t step = 0; step < 5; ++step) {
        arithStep(array.data(), 0, 2 * step);
        EXPECT_EQ(unsignedBits(array[0]), workedFront[step]) << "front after j = " << 2 * step;
        EXPECT_EQ(unsignedBits(array[499999]), back[step]) << "back after j = " << 2 * step;
    }

    auto row = freshArray<S>();
    arithRow(row.data(), 0);
    EXPECT_EQ(unsignedBits(row[0]), rowFront);
    EXPECT_EQ(unsignedBits(row[499999]), rowBack);
}

TEST(ArithKernel, Int16WorkedRowDividesWithoutSign)
{
    expectIntegerWorkedRow<Slot::int16>({0, 21844, 4368, 623, 68}, 19524, 36322);
}

TEST(ArithKernel, Int32AndLong32WorkedRowDivideWithoutSign)
{
    // At j = 2 the back is 0 - 2, or 4294967294 without sign, and a third of that is 1431655764;
    // signed division would give 0.
    const std::uint64_t back[] = {0, 1431655764, 286331152, 40904449, 4544937};
    expectIntegerWorkedRow<Slot::int32>(back, 1859865668, 41);
    expectIntegerWorkedRow<Slot::long32>(back, 1859865668, 41);
}

TEST(ArithKernel, Int64WorkedRowDividesWithSign)
{
    // Signed division truncates toward zero, and j is always less than j + 1, so a back of 0 stays
    // 0 throughout.
    expectIntegerWorkedRow<Slot::int64>({0, 0, 0, 0, 0}, 10918821266552736836u, 0);
}

// The back element after j = 0, 2, 4, 6, 8 is -numerator / denominator.
const std::uint32_t workedBackNumerator[] = {0, 2, 14, 104, 944};
// Each denominator is the product of the divisors 1, 3, 5, 7, 9 so far, and its numerator is one
// less, so the back is -1 + 1 / denominator and closes in on -1.
const std::uint32_t workedBackDenominator[] = {1, 3, 15, 105, 945};

double asDouble(float value) { return value; }
double asDouble(double value) { return value; }
double asDouble(const Ext80Slot& value) { return ext80ToDouble(value); }

bool isPlusInfinity(float value) { return value == std::numeric_limits<float>::infinity(); }
bool isPlusInfinity(double value) { return value == std::numeric_limits<double>::infinity(); }
bool isPlusInfinity(const Ext80Slot& value) { return sameImage(value, plusInfinity80); }

bool isMinusOne(float value) { return value == -1.0f; }
bool isMinusOne(double value) { return value == -1.0; }
bool isMinusOne(const Ext80Slot& value) { return sameImage(value, minusOne80); }

struct RealRow {
    std::uint32_t firstInfiniteFront;
    std::uint32_t firstMinusOneBack;
};

template <Slot S>
void expectRealRow(RealRow expected, double tolerance)
{
    auto array = freshArray<S>();
    auto* a = array.data();
    // Read back what is in memory: where the x87 computes float32 and
    // float64, a plain read could see the unrounded value still in a register.
    const auto front = [a] { return inMemory(a[0]); };
    const auto back = [a] { return inMemory(a[499999]); };
    for (std::uint32_t step = 0; step < 5; ++step) {
        arithStep(a, 0, 2 * step);
        // Whole numbers up to 1888 are exact in every real format, so the front needs no
        // tolerance; the back is a rounded fraction and does.
        EXPECT_EQ(asDouble(front()), static_cast<double>(workedFront[step]))
            << "front after j = " << 2 * step;
        const double expectedBack =
            -static_cast<double>(workedBackNumerator[step]) / workedBackDenominator[step];
        EXPECT_NEAR(asDouble(back()), expectedBack, tolerance) << "back after j = " << 2 * step;
    }

    // Zero means not seen yet; the counters below start at 10, so none can be mistaken for it.
    std::uint32_t firstInfinite = 0;
    std::uint32_t firstMinusOne = 0;
    for (std::uint32_t j = 10; j <= 9999; j += 2) {
        arithStep(a, 0, j);
        if (isPlusInfinity(front()) && firstInfinite == 0) {
            firstInfinite = j;
        }
        if (!isPlusInfinity(front())) {
            EXPECT_EQ(firstInfinite, 0u) << "front left +infinity at j = " << j;
        }
        if (isMinusOne(back()) && firstMinusOne == 0) {
            firstMinusOne = j;
        }
        if (!isMinusOne(back())) {
            EXPECT_EQ(firstMinusOne, 0u) << "back left -1 at j = " << j;
        }
    }
    EXPECT_EQ(firstInfinite, expected.firstInfiniteFront);
    EXPECT_EQ(firstMinusOne, expected.firstMinusOneBack);
}

TEST(ArithKernel, Float32RowOverflowsAt56AndSettlesAt16)
{
    // At j = 56 the front would be about 4.0e38, above the float32 maximum of about 3.4e38. At j =
    // 16 the back is 1/34459425 away from -1, less than half the spacing of floats there, so it
    // rounds to -1.
    expectRealRow<Slot::float32>({56, 16}, 1e-7);
}

TEST(ArithKernel, Float64RowOverflowsAt300AndSettlesAt30)
{
    expectRealRow<Slot::float64>({300, 30}, 1e-15);
}

TEST(ArithKernel, Ext80RowOverflowsAt3210AndSettlesAt34)
{
    expectRealRow<Slot::ext80>({3210, 34}, 1e-15);
}

TEST(ArithKernel, Ext80WorkedValuesHaveTheFull64BitSignificand)
{
    // The tolerance in expectRealRow is too coarse to show lost precision, so this compares bits:
    // a significand rounded to 53 bits would end in A800, not AAAB.
    auto array = freshArray<Slot::ext80>();
    arithStep(array.data(), 0, 0);
    arithStep(array.data(), 0, 2);
    // -2/3 rounded to 64 bits: 1.0101...01011 x 2^-1, the last bit rounded up.
    EXPECT_TRUE(sameImage(array[499999], ext80Image(0xAAAAAAAAAAAAAAABu, 0xBFFE)));
    EXPECT_TRUE(sameImage(array[0], ext80Image(0x8000000000000000u, 0x4001)));  // 4
}

}  // namespace
