// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The ext80 arithmetic row of the benchmark, computed by the software unit and
// by the processor's x87: the same bytes after every step, so a build with
// the software unit leaves its test arrays exactly as an x87 build does.

#include <gtest/gtest.h>

#include <cstdint>

#include "x87_reference.hpp"

#if TEVU_PLATFORM_X86

namespace {

using namespace tevu::extended;
using namespace tevu::extended::testing;

bool sameBits(Extended a, Extended b)
{
    return a.significand == b.significand && a.signExponent == b.signExponent;
}

TEST(ExtendedKernelRow, EveryStepMatchesTheX87)
{
    if (!x87KeepsFullPrecision()) {
        GTEST_SKIP() << "this x87 does not compute with a 64-bit significand (an emulator)";
    }
    const Extended zero = fromUint32(0);
    Extended softFront = zero;
    Extended softBack = zero;
    Extended x87Front = zero;
    Extended x87Back = zero;
    for (std::uint32_t j = 0; j <= 9999; j += 2) {
        const Extended counter = fromUint32(j);
        const Extended divisor = fromUint32(j + 1);
        softFront = add(softFront, counter);
        softBack = sub(softBack, counter);
        softFront = mul(softFront, counter);
        softBack = div(softBack, divisor);
        x87Front = x87Apply(Operation::add, x87Front, counter);
        x87Back = x87Apply(Operation::sub, x87Back, counter);
        x87Front = x87Apply(Operation::mul, x87Front, counter);
        x87Back = x87Apply(Operation::div, x87Back, divisor);
        ASSERT_TRUE(sameBits(softFront, x87Front)) << "front differs after j = " << j;
        ASSERT_TRUE(sameBits(softBack, x87Back)) << "back differs after j = " << j;
    }
    // The row ends at +infinity in front and exactly -1 at the back.
    EXPECT_TRUE(sameBits(softFront, Extended{0x8000000000000000, 0x7FFF}));
    EXPECT_TRUE(sameBits(softBack, Extended{0x8000000000000000, 0xBFFF}));
}

}  // namespace

#endif
