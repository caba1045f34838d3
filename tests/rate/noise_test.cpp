// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The noise verdict from made-up evidence: which reasons a run gives, in
// which order, and the one line that says so.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rate/noise.hpp"

namespace {

using namespace tevu::rate;

// Runs noiseReasons on hand-built evidence and compares the complete list of reasons, then checks
// how noisyLine joins a list into one message. The evidence is filled in by position: reasons
// already known about the machine, clock and time figures for copies, the single copy's spread in
// percent, and steps built with this helper, which sets just the copy count and the share. Nothing
// is measured, so the results do not depend on how busy the machine is.
StepFigures shareOf(std::uint32_t copies, double share)
{
    StepFigures step;
    step.copies = copies;
    step.sharePercent = share;
    return step;
}

TEST(NoiseReasons, NameEachCauseOfDoubt)
{
    struct Case {
        const char* what;
        NoiseEvidence evidence;
        std::vector<std::string> reasons;
    };
    const std::vector<std::string> busy = {"steal was 7.2% of the copies' CPU time"};
    // The limits are tried from both sides. Clocks: 4280000 and 4720000 are 4.9% from 4500000 and
    // pass, 4200000 is 6.7% off and counts. CPU time: 1800000 of 2000000 is 90% and passes,
    // 1790000 is 89.5% and counts. A share may exceed 100% by the larger of 2% and the spread:
    // 102.5 with a spread of 2.5 passes, 107.0 with a spread of 0.4 is reported against 2.0. A
    // clock or time of zero means not known and gives no reason.
    const Case cases[] = {
        {"a quiet run",
         {{}, {{0, 4500000, 4510000}}, 0.8, {shareOf(1, 100.0), shareOf(4, 97.0)}},
         {}},
        {"the machine's busy reasons, as they are", {busy, {}, 0.8, {}}, busy},
        {"a clock within 5% of where it was",
         {{}, {{3, 4500000, 4280000}, {4, 4500000, 4720000}}, 0.8, {}},
         {}},
        {"a clock that moved, with the largest move",
         {{},
          {{3, 4500000, 4200000},
           {7, 4500000, 3000000},
           {7, 4500000, 4500000},
           {2, 3000000, 3200000}},
          0.8,
          {}},
         {"the clock moved by more than 5% during a battery on CPUs 2-3,7 (at most from 4500 to "
          "3000 MHz, on CPU 7)"}},
        {"a clock the platform cannot tell moves nowhere",
         {{}, {{1, 0, 4500000}, {2, 4500000, 0}}, 0.8, {}},
         {}},
        {"a baseline that spreads exactly 3%", {{}, {}, 3.0, {}}, {}},
        {"a share of exactly 100% and the spread", {{}, {}, 2.5, {shareOf(4, 102.5)}}, {}},
        {"a share within 2% of 100%, above a narrower spread",
         {{}, {}, 0.1, {shareOf(5, 101.9)}},
         {}},
        {"a baseline that spreads wider than 3%",
         {{}, {}, 3.5, {}},
         {"the single copy's runs spread 3.5%, more than 3%"}},
        {"a share above 100% by less than the spread", {{}, {}, 2.5, {shareOf(4, 102.4)}}, {}},
        {"a share above 100% by more than the spread",
         {{}, {}, 0.4, {shareOf(2, 99.0), shareOf(5, 107.0)}},
         {"5 copies gave 107.0% of one copy's work each, over 100% by more than 2.0%, as only a "
          "slow single copy gives"}},
        {"copies that had their CPU's time, or whose time is not told",
         {{}, {{1, 0, 0, 2000000, 1800000}, {2, 0, 0, 2000000, 0}, {3, 0, 0, 0, 5}}, 0.8, {}},
         {}},
        {"copies that waited for their CPU, with the least share",
         {{},
          {{1, 0, 0, 2000000, 1790000}, {4, 0, 0, 4000000, 2000000}, {4, 0, 0, 2000000, 1900000}},
          0.8,
          {}},
         {"other work took CPUs 1,4 from the copies there (at least, the copy on CPU 4 ran 50% of "
          "its battery's time)"}},
        {"every reason, in order",
         {busy, {{5, 4000000, 2000000, 2000000, 1000000}}, 9.0, {shareOf(3, 120.0)}},
         {busy.front(),
          "other work took CPU 5 from the copies there (at least, the copy on CPU 5 ran 50% of its "
          "battery's time)",
          "the clock moved by more than 5% during a battery on CPU 5 (at most from 4000 to 2000 "
          "MHz, on CPU 5)",
          "the single copy's runs spread 9.0%, more than 3%",
          "3 copies gave 120.0% of one copy's work each, over 100% by more than 9.0%, as only a "
          "slow single copy gives"}},
    };
    for (const Case& c : cases) {
        // Comparing whole vectors also catches a reason too many or one out of place.
        EXPECT_EQ(noiseReasons(c.evidence), c.reasons) << c.what;
    }
}

TEST(NoiseReasons, AreOneLineOnStandardError)
{
    EXPECT_EQ(noisyLine({"steal was 7.2% of the copies' CPU time"}),
              "tevu-rate: noisy run, the figures may be off: steal was 7.2% of the copies' CPU "
              "time\n");
    // Several reasons are parted by semicolons, and the line feed comes once, at the end.
    EXPECT_EQ(noisyLine({"one", "two", "three"}),
              "tevu-rate: noisy run, the figures may be off: one; two; three\n");
}

}  // namespace
