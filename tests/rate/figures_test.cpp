// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// A step's figures: slowest, median, fastest, the throughput and its share.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rate/figures.hpp"

namespace {

using tevu::rate::stepFigures;

// Feeds stepFigures a single copy's time and the times of a step's copies, and compares each
// result with values worked out in advance. One test walks the whole table, and each row's label
// is printed with a failure so that the row can be found.
struct Case {
    const char* what;
    std::uint64_t single;
    // Not sorted in some rows, so the order statistics cannot rely on the order of the copies.
    std::vector<std::uint64_t> figures;
    std::uint64_t slowest;
    // For 10, 11, 14, 20 the middle two give 12.5, kept as 12. In the row near 2^64 their plain
    // sum would wrap.
    std::uint64_t median;
    std::uint64_t fastest;
    double throughput;
    double share;
};

// Worked by hand: throughput = copies x single / slowest, share = that over
// the copies.
const Case cases[] = {
    {"one copy as fast as alone", 1000, {1000}, 1000, 1000, 1000, 1.0, 100.0},
    {"four copies, slowest 25% slower",
     1000,
     {1100, 1250, 1000, 1200},
     1250,
     1150,
     1000,
     3.2,
     80.0},
    {"an odd count: the middle one",
     3000,
     {3300, 3100, 3200},
     3300,
     3200,
     3100,
     9000.0 / 3300,
     100.0 * 3000 / 3300},
    {"an even count: the mean of the middle two, rounded down",
     10,
     {10, 11, 14, 20},
     20,
     12,
     10,
     2.0,
     50.0},
    {"copies faster than alone", 2000, {1000, 1000}, 1000, 1000, 1000, 4.0, 200.0},
    {"figures near 2^64 without overflow",
     1,
     {18446744073709551615u, 18446744073709551613u},
     18446744073709551615u,
     18446744073709551614u,
     18446744073709551613u,
     2.0 / 18446744073709551615.0,
     100.0 / 18446744073709551615.0},
    {"a slowest figure of 0 counts as 1 us", 5, {0, 0}, 0, 0, 0, 10.0, 500.0},
};

TEST(StepFigures, WorkedCases)
{
    for (const Case& c : cases) {
        const auto step = stepFigures(c.single, c.figures);
        EXPECT_EQ(step.copies, c.figures.size()) << c.what;
        EXPECT_EQ(step.slowest, c.slowest) << c.what;
        EXPECT_EQ(step.median, c.median) << c.what;
        EXPECT_EQ(step.fastest, c.fastest) << c.what;
        // The tolerance is relative because the expected values run from about 1e-19 to 500; a
        // fixed one would let the smallest pass whatever came out.
        EXPECT_NEAR(step.throughput, c.throughput, c.throughput * 1e-12) << c.what;
        EXPECT_NEAR(step.sharePercent, c.share, c.share * 1e-12) << c.what;
    }
}

}  // namespace
