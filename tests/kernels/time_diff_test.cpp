// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <cstdint>

#include "tevu.hpp"

namespace {

using tevu::timeDiff;
using tevu::TimeRecord;

// Checks timeDiff against a table of readings, each a pair of unsigned seconds and signed
// microseconds. The expected result is the seconds' difference times 1000000 plus the
// microseconds' difference, modulo 2^64.
struct TimeDiffCase {
    const char* what;
    TimeRecord start;
    TimeRecord end;
    std::uint64_t expected;
};

// A borrow between the fields needs no special case: {41, 999999} to {42, 0} is 1000000 - 999999 =
// 1. A negative total wraps: one second backwards gives 2^64 - 1000000.
const TimeDiffCase timeDiffCases[] = {
    {"equal readings", {1234, 567}, {1234, 567}, 0},
    {"across a second boundary", {41, 999999}, {42, 0}, 1},
    {"within one second", {7, 100}, {7, 350}, 250},
    {"longer than 2^32 microseconds", {0, 0}, {4295, 0}, 4295000000},
    {"exactly 2^32 microseconds", {0, 0}, {4294, 967296}, 4294967296},
    {"seconds at 2^31 taken without sign", {0, 0}, {2147483648u, 0}, 2147483648000000},
    {"seconds above 2^31", {2147483648u, 5}, {4294967295u, 7}, 2147483647000002},
    {"largest seconds value", {0, 0}, {4294967295u, 999999}, 4294967295999999},
    {"negative microseconds taken with sign", {10, -1}, {10, 0}, 1},
    {"end before start wraps modulo 2^64", {100, 0}, {99, 999999}, 18446744073709551615u},
    {"end a whole second before start", {5, 0}, {4, 0}, 18446744073708551616u},
};

TEST(TimeDiff, Table)
{
    for (const TimeDiffCase& c : timeDiffCases) {
        EXPECT_EQ(timeDiff(c.start, c.end), c.expected) << c.what;
    }
}

}  // namespace
