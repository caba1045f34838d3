// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// Arithmetic whose results show the floating-point state the arithmetic
// kernels compute in, for the setup tests on each family's real registers.
// Every operand goes through a volatile, so each operation is carried out at
// run time in the state under test rather than folded by the compiler.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace tevu::fpprobe {

template <typename T>
T opaque(T value)
{
    volatile T copy = value;
    return copy;
}

inline std::uint64_t bitsOf(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline double fromBits(std::uint64_t bits)
{
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Checks, for the state named `what`, that reals round to nearest with ties
// to even, keep denormals as operands and results, and give infinity on
// overflow and on division by zero without trapping.
inline void expectNearestEvenNonStop(const char* what)
{
    // 1/10 lies nearer the larger neighbour: rounding to nearest rounds its
    // magnitude up, where rounding toward zero rounds it down, upward rounds
    // -1/10 down in magnitude and downward rounds 1/10 down.
    EXPECT_EQ(bitsOf(opaque(1.0) / opaque(10.0)), 0x3FB999999999999Au) << what;
    EXPECT_EQ(bitsOf(opaque(-1.0) / opaque(10.0)), 0xBFB999999999999Au) << what;
    // 1 + 2^-53 is halfway between 1 and its successor: ties go to the even
    // one, 1, not away from zero.
    EXPECT_EQ(bitsOf(opaque(1.0) + opaque(0x1p-53)), 0x3FF0000000000000u) << what;
    // A denormal operand and result are kept (no flush-to-zero, no
    // denormals-are-zero): 2^-1024 * 1.5.
    EXPECT_EQ(bitsOf(opaque(fromBits(0x0004000000000000)) * opaque(1.5)), 0x0006000000000000u)
        << what;
    // Float denormals too: 2^-130 * 2 = 2^-129.
    const float tinyFloat = opaque(0x1p-130f) * opaque(2.0f);
    std::uint32_t tinyBits = 0;
    std::memcpy(&tinyBits, &tinyFloat, sizeof tinyBits);
    EXPECT_EQ(tinyBits, 0x00100000u) << what;
    // Overflow and division by zero give infinity, as the kernels' front
    // elements do, instead of stopping the program. Each result goes through
    // memory, where a double has its own range: on a 32-bit x86 build the x87
    // computes it with a wider exponent.
    constexpr double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(opaque(opaque(std::numeric_limits<double>::max()) * opaque(2.0)), infinity) << what;
    EXPECT_EQ(opaque(opaque(1.0) / opaque(0.0)), infinity) << what;
}

}  // namespace tevu::fpprobe
