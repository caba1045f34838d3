// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// A step's figures: slowest, median, fastest, the throughput, its share and
// the copies' spread; the baseline's median and spread; the slow copies.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rate/figures.hpp"

namespace {

using namespace tevu::rate;

// Holds the arithmetic of a rate run to tables of cases worked by hand. The single run's time and
// the copies' times go through stepFigures, and the baseline's times through baselineFigures;
// slowCopies takes a median and a baseline spread as arguments, here written by hand and not
// worked out from the row. The tables reach the edges too: odd and even counts, ties, zeros, empty
// lists and times close to 2^64. Each row has a name, which a failed check prints.
struct Case {
    const char* what;
    std::uint64_t single;
    std::vector<std::uint64_t> figures;
    std::uint64_t slowest;
    std::uint64_t median;
    std::uint64_t fastest;
    double throughput;
    double share;
    double spread;
};

// Worked by hand: throughput = copies x single / slowest, share = that over
// the copies, spread = (slowest - fastest) / median x 100.
const Case cases[] = {
    {"one copy as fast as alone", 1000, {1000}, 1000, 1000, 1000, 1.0, 100.0, 0.0},
    {"four copies, slowest 25% slower",
     1000,
     {1100, 1250, 1000, 1200},
     1250,
     1150,
     1000,
     3.2,
     80.0,
     100.0 * 250 / 1150},
    {"an odd count: the middle one",
     3000,
     {3300, 3100, 3200},
     3300,
     3200,
     3100,
     9000.0 / 3300,
     100.0 * 3000 / 3300,
     100.0 * 200 / 3200},
    {"an even count: the mean of the middle two, rounded down",
     10,
     {10, 11, 14, 20},
     20,
     12,
     10,
     2.0,
     50.0,
     100.0 * 10 / 12},
    {"copies faster than alone", 2000, {1000, 1000}, 1000, 1000, 1000, 4.0, 200.0, 0.0},
    {"figures near 2^64 without overflow",
     1,
     {18446744073709551615u, 18446744073709551613u},
     18446744073709551615u,
     18446744073709551614u,
     18446744073709551613u,
     2.0 / 18446744073709551615.0,
     100.0 / 18446744073709551615.0,
     100.0 * 2 / 18446744073709551614.0},
    {"a slowest figure of 0 counts as 1 us", 5, {0, 0}, 0, 0, 0, 10.0, 500.0, 0.0},
    {"a median of 0 counts as 1 us", 5, {0, 0, 3}, 3, 0, 0, 5.0, 100.0 * 5 / 3, 300.0},
};

TEST(StepFigures, WorkedCases)
{
    for (const Case& c : cases) {
        // A time of 0 is raised to 1 only as a divisor: two copies at 0 against a single run of 5
        // give 2 x 5 / 1 = 10, while the slowest figure itself stays 0.
        const auto step = stepFigures(c.single, c.figures);
        EXPECT_EQ(step.copies, c.figures.size()) << c.what;
        EXPECT_EQ(step.slowest, c.slowest) << c.what;
        EXPECT_EQ(step.median, c.median) << c.what;
        EXPECT_EQ(step.fastest, c.fastest) << c.what;
        // The tolerance is relative because the rows span some twenty orders of magnitude: near
        // 2^64 the throughput is about 1e-19, which a fixed tolerance would let pass as 0.
        EXPECT_NEAR(step.throughput, c.throughput, c.throughput * 1e-12) << c.what;
        EXPECT_NEAR(step.sharePercent, c.share, c.share * 1e-12) << c.what;
        // Where the expected spread is 0 the tolerance is 0 too, so the result must be exactly 0.
        EXPECT_NEAR(step.spreadPercent, c.spread, c.spread * 1e-12) << c.what;
    }
}

TEST(BaselineFigures, TheMedianRunAndTheSpreadOfTheRuns)
{
    struct Baseline {
        const char* what;
        std::vector<std::uint64_t> runs;
        std::uint64_t median;
        double spread;
        // An index into the runs in the order given, not in sorted order: {1000, 3000, 1010} has
        // its median, 1010, at index 2.
        std::size_t medianRun;
    };
    // Worked by hand, as the step's figures are.
    const Baseline cases[] = {
        {"three runs, the median one last", {2100, 2000, 2050}, 2050, 100.0 * 100 / 2050, 2},
        {"three runs, the median one first", {2050, 2100, 2000}, 2050, 100.0 * 100 / 2050, 0},
        {"two runs: their mean, and the faster run", {2100, 2000}, 2050, 100.0 * 100 / 2050, 1},
        {"equal runs: no spread, the earlier run", {1000, 1000, 1000}, 1000, 0.0, 1},
        {"one slow run of three leaves the median",
         {1000, 3000, 1010},
         1010,
         100.0 * 2000 / 1010,
         2},
        {"one run", {777}, 777, 0.0, 0},
    };
    for (const Baseline& c : cases) {
        const BaselineFigures baseline = baselineFigures(c.runs);
        EXPECT_EQ(baseline.median, c.median) << c.what;
        EXPECT_NEAR(baseline.spreadPercent, c.spread, 1e-9) << c.what;
        EXPECT_EQ(baseline.medianRun, c.medianRun) << c.what;
    }
    // No runs give a median of 0 and must not reach for a middle element.
    EXPECT_EQ(baselineFigures({}).median, 0u);
    // Three runs give a median before two steps of copies or more; before
    // one, two keep the run within 1.5 times its time with one run; before
    // none, one runs, as tevu runs it.
    EXPECT_EQ(baselineRunsFor(0), 1u);
    // One baseline run and one step make two runs; a second baseline run makes three, which is the
    // 1.5 times.
    EXPECT_EQ(baselineRunsFor(1), 2u);
    EXPECT_EQ(baselineRunsFor(2), 3u);
    // The count stays at three however many steps follow.
    EXPECT_EQ(baselineRunsFor(5), 3u);
}

TEST(SlowCopies, AreThoseAboveTheMedianByMoreThanTheSpread)
{
    struct Slow {
        const char* what;
        std::vector<std::uint64_t> figures;
        std::uint64_t median;
        double baselineSpread;
        std::vector<std::size_t> slow;
    };
    // The limit is the median plus the larger of 2% and the baseline's spread, and a copy must be
    // above it. With a median of 1000, a spread of 0.5 gives 1020, so 1019 passes and 1021 is
    // slow; a spread of 5 gives 1050, so 1040 passes and 1051 is slow.
    const Slow cases[] = {
        {"none above the median", {1000, 1000, 1000}, 1000, 0.5, {}},
        {"within the 2% floor", {1000, 1019, 1000}, 1000, 0.5, {}},
        {"above the floor", {1000, 1021, 1000}, 1000, 0.5, {1}},
        {"within a spread wider than the floor", {1000, 1040, 1000}, 1000, 5.0, {}},
        {"above a spread wider than the floor", {1000, 1051, 1000}, 1000, 5.0, {1}},
        {"every slow copy, in order", {2000, 1000, 1000, 1500}, 1000, 1.0, {0, 3}},
        {"just within the spread", {1000, 1049}, 1000, 5.0, {}},
        {"exactly at the limit is not slow", {1000, 2000}, 1000, 100.0, {}},
    };
    for (const Slow& c : cases) {
        EXPECT_EQ(slowCopies(c.figures, c.median, c.baselineSpread), c.slow) << c.what;
    }
    EXPECT_EQ(slowestCopy({1000, 3000, 2000, 3000}), 1u) << "the first of equals";
    // This 0 is no valid index, so a caller has to rule out an empty list before using the result.
    EXPECT_EQ(slowestCopy({}), 0u);
    EXPECT_DOUBLE_EQ(ratioTo(1310, 1000), 1.31);
    EXPECT_DOUBLE_EQ(ratioTo(5, 0), 5.0) << "a median of 0 counts as 1";
}

}  // namespace
