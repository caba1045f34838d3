// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The lines a copy sends tevu-rate, both ways, and what tevu-rate refuses.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "rate/readings.hpp"

namespace {

using namespace tevu::rate;

Readings sample()
{
    Readings readings;
    readings.cpuAtStart = 5;
    readings.cpuAtEnd = 5;
    for (std::uint32_t k = 0; k < stampCount; ++k) {
        // Across 2^32 and with uneven steps, so that a truncation or a swap
        // of two stamps shows.
        readings.stamps[k] = 4294960000u + std::uint64_t{k} * k * 1000;
    }
    readings.clockKHzBefore = 4505213;
    readings.clockKHzAfter = 4498001;
    readings.cpuTimeUs = 2109871;
    return readings;
}

TEST(Readings, SurviveTheirLinesWithAndWithoutCountedWork)
{
    Readings readings = sample();
    for (const bool counted : {false, true}) {
        if (counted) {
            readings.work = CopyWork{1400360000, 1800360000, 8002000000, 9802000000,
                                     980015,     980015,     6919860000, 0};
        }
        const std::string text = formatReadings(readings);
        Readings back;
        ASSERT_TRUE(parseReadings(text, back)) << text;
        EXPECT_EQ(back.cpuAtStart, 5);
        EXPECT_EQ(back.cpuAtEnd, 5);
        EXPECT_EQ(back.stamps, readings.stamps);
        EXPECT_EQ(back.clockKHzBefore, 4505213u);
        EXPECT_EQ(back.clockKHzAfter, 4498001u);
        EXPECT_EQ(back.cpuTimeUs, 2109871u);
        ASSERT_EQ(back.work.has_value(), counted);
        if (counted) {
            EXPECT_EQ(back.work->elementReads, 1400360000u);
            EXPECT_EQ(back.work->writtenBytes, 9802000000u);
            EXPECT_EQ(back.work->heapReleases, 980015u);
            EXPECT_EQ(back.work->requestedBytes, 6919860000u);
        }
    }
}

TEST(Readings, FigureAndKernelTimesAreDifferencesOfStamps)
{
    const Readings readings = sample();
    // Stamp 22 less stamp 0 gives 484 * 1000.
    EXPECT_EQ(figureOf(readings), 22u * 22u * 1000u);
    std::uint64_t sum = 0;
    for (std::uint32_t k = 0; k < tevu::batteryLength; ++k) {
        // Neighbouring squares differ by 2k + 1, so kernel 3 takes 16000 - 9000 = 7000.
        EXPECT_EQ(kernelTimeOf(readings, k), (2u * k + 1) * 1000u) << "kernel " << k;
        sum += kernelTimeOf(readings, k);
    }
    // The differences telescope, leaving the last stamp less the first.
    EXPECT_EQ(sum, figureOf(readings));
}

TEST(Readings, AWindowsLineEndIsTaken)
{
    std::string text = formatReadings(sample());
    text.insert(text.size() - 1, 1, '\r');
    text.insert(text.find('\n'), 1, '\r');
    Readings back;
    EXPECT_TRUE(parseReadings(text, back)) << text;
    EXPECT_EQ(back.clockKHzAfter, 4498001u);
}

TEST(Readings, AnythingElseIsRefused)
{
    const std::string good = formatReadings(sample());
    // The readings line, the clock line and the CPU time's, each with its
    // line end.
    const std::string stamps = good.substr(0, good.find('\n') + 1);
    const std::string clock =
        good.substr(stamps.size(), good.find('\n', stamps.size()) + 1 - stamps.size());
    const std::string cpuTime = good.substr(stamps.size() + clock.size());
    ASSERT_EQ(cpuTime, "cputime 2109871\n");
    const std::string cases[] = {
        "",
        "ready\n",
        good.substr(0, good.size() - 1),                                 // no line end
        stamps.substr(0, stamps.rfind(' ')) + "\n" + clock + cpuTime,    // a stamp fewer
        stamps.substr(0, stamps.size() - 1) + " 7\n" + clock + cpuTime,  // a stamp more
        "readings x" + good.substr(good.find(' ', 9)),                   // a CPU that is no number
        stamps + cpuTime,                                                // no clock line
        stamps + clock.substr(0, clock.rfind(' ')) + "\n" + cpuTime,     // one clock only
        stamps + clock.substr(0, clock.size() - 1) + " 7\n" + cpuTime,   // a third clock
        stamps + "clock 4505213 4.5\n" + cpuTime,                        // a clock not whole kHz
        clock + stamps + cpuTime,                                        // the lines swapped
        stamps + clock,                                                  // no CPU time
        stamps + clock + "cputime\n",                                    // a CPU time left out
        stamps + clock + "cputime -5\n",                                 // a CPU time below 0
        stamps + cpuTime + clock,                                        // the CPU time first
        good + "more\n",
        good + "work 1 2 3\n",
        "cannot allocate a test array\n",
    };
    for (const std::string& text : cases) {
        Readings back;
        EXPECT_FALSE(parseReadings(text, back)) << text;
    }
}

}  // namespace
