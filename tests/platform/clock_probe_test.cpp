// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The clock probe's arithmetic, on a stand-in clock and a stand-in chain, and
// the real chain's count of additions.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/clock_probe.hpp"

namespace {

using tevu::clock_probe::addsPerBlock;
using tevu::clock_probe::bestClockMHz;
using tevu::clock_probe::runChain;

// The stand-in clock gives its scripted readings in turn; the stand-in chain
// records the blocks it was asked for and does no work.
std::vector<std::uint64_t> readings;
std::size_t nextReading = 0;
std::vector<std::uint64_t> chainRuns;

std::uint64_t standInClock() { return readings.at(nextReading++); }

std::uint32_t standInChain(std::uint64_t blocks)
{
    chainRuns.push_back(blocks);
    return 0;
}

double probeOn(std::vector<std::uint64_t> script, std::uint64_t blocks, int trials)
{
    readings = std::move(script);
    nextReading = 0;
    chainRuns.clear();
    return bestClockMHz(standInClock, standInChain, blocks, trials);
}

TEST(ClockProbe, AddsOverMicrosecondsAreMegahertz)
{
    struct Case {
        std::uint64_t adds;
        std::uint64_t microseconds;
        double mhz;
    };
    const Case cases[] = {
        {3'000'000, 1'000, 3000.0},
        {4'194'304, 1'398, 4'194'304.0 / 1'398},
        {1'000, 1'000'000, 0.001},
        {1'000, 0, 0.0},  // no time passed: nothing to tell
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(tevu::clockMHzFrom(c.adds, c.microseconds), c.mhz)
            << c.adds << " adds in " << c.microseconds << " us";
    }
}

// Each timing runs the chain once between two readings; the fastest timing
// gives the clock, and a timing that read no time is passed over.
TEST(ClockProbe, TheFastestOfTheTimingsGivesTheClock)
{
    const std::uint64_t blocks = 100'000;
    const double adds = static_cast<double>(blocks * addsPerBlock);
    // Timings of 2000, 1000, 0 and 4000 microseconds, the clock running on
    // between them.
    EXPECT_DOUBLE_EQ(probeOn({10, 2010, 2050, 3050, 3100, 3100, 3200, 7200}, blocks, 4),
                     adds / 1000);
    EXPECT_EQ(chainRuns, (std::vector<std::uint64_t>{blocks, blocks, blocks, blocks}));
    EXPECT_EQ(nextReading, 8u);

    EXPECT_DOUBLE_EQ(probeOn({5, 5, 9, 9}, blocks, 2), 0.0) << "no timing read any time";
    // A reading across the wrap of the microsecond count still gives its
    // interval.
    EXPECT_DOUBLE_EQ(probeOn({UINT64_MAX - 499, 500}, blocks, 1), adds / 1000);
}

TEST(ClockProbe, TheChainAddsOneForEachAdditionItCounts)
{
    for (std::uint64_t blocks : {0u, 1u, 3u, 1000u}) {
        EXPECT_EQ(runChain(blocks), static_cast<std::uint32_t>(blocks * addsPerBlock))
            << blocks << " blocks";
    }
}

TEST(ClockProbe, TheRealProbeGivesAClockOrSaysItCannotTell)
{
    const double mhz = tevu::estimateClockMHz();
#if defined(TEVU_PLATFORM_WASM)
    EXPECT_EQ(mhz, 0.0);
#else
    // Any clock at all: a busy or emulated machine reads low, never below zero.
    EXPECT_GT(mhz, 0.0);
#endif
}

}  // namespace
