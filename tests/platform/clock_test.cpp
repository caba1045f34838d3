// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The platform clock as the program reads it.

#include <gtest/gtest.h>

#include <time.h>

#include <cstdint>

#include "platform/clock.hpp"
#include "tevu.hpp"

namespace {

using tevu::readClock;
using tevu::TimeRecord;

bool before(const TimeRecord& a, const TimeRecord& b)
{
    return a.seconds != b.seconds ? a.seconds < b.seconds : a.microseconds < b.microseconds;
}

void pause(long nanoseconds)
{
    timespec interval{0, nanoseconds};
    nanosleep(&interval, nullptr);
}

// Readings taken across at least one change of the seconds field: every
// microseconds field lies within its second, and no reading comes before the
// one taken ahead of it, the carry into the seconds included.
TEST(Clock, MicrosecondsStayWithinTheSecondAndReadingsNeverGoBack)
{
    TimeRecord first{};
    readClock(first);
    TimeRecord previous = first;
    std::uint32_t readings = 1;
    std::uint32_t outOfRange = 0;
    std::uint32_t backwards = 0;
    // 5 seconds of readings at most; a second boundary comes within one. The
    // pauses are whole milliseconds, the shortest sleep Windows keeps.
    while (previous.seconds == first.seconds && readings < 5000) {
        pause(1000000);
        TimeRecord reading{};
        readClock(reading);
        ++readings;
        outOfRange += reading.microseconds < 0 || reading.microseconds > 999999;
        backwards += before(reading, previous);
        previous = reading;
    }
    EXPECT_EQ(outOfRange, 0u) << "readings with microseconds outside 0..999999, of " << readings;
    EXPECT_EQ(backwards, 0u) << "readings earlier than the one before, of " << readings;
    EXPECT_NE(previous.seconds, first.seconds) << "the seconds field never moved";
}

// Two readings around a sleep of 20 ms lie at least 20 ms apart: the clock
// moves, and in microseconds. A sleep lasts at least as long as asked, so this
// holds however busy the machine is.
TEST(Clock, ReadingsAroundASleepAreAtLeastItsLengthApart)
{
    TimeRecord start{};
    TimeRecord end{};
    readClock(start);
    pause(20000000);
    readClock(end);
    const std::uint64_t elapsed = tevu::timeDiff(start, end);
    EXPECT_GE(elapsed, 20000u);
    // Ten seconds is far beyond any delay a busy machine adds; a clock counting
    // nanoseconds would report 20000000 or more.
    EXPECT_LT(elapsed, 10000000u) << "not microseconds";
}

}  // namespace
