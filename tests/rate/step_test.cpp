// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The message of a step that failed names the copy, its CPU and the cause,
// once; a step that ran gives every copy's readings.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "rate/step.hpp"

namespace {

using namespace tevu;
using namespace tevu::rate;

// Feeds judgeStep hand-built StepRun values, with no process started, and checks the StepResult it
// makes of them. Each run lists how its copies ended, and a copy's position in that list pairs it
// with the CPU at the same position in the list passed beside it. exitedWith builds the end of a
// copy that exited by itself, and goodReadings supplies the text of one that succeeded. The tests
// go through failed copies, a signal to the whole step, a completed step and a completed step
// whose text is unreadable.
CopyEnd exitedWith(int status, std::string text, bool ready = true)
{
    CopyEnd end;
    end.ready = ready;
    end.exited = true;
    end.status = status;
    end.text = std::move(text);
    return end;
}

// Goes through formatReadings, so judgeStep has to parse the real text form. The same CPU at start
// and end describes a copy that never moved.
std::string goodReadings(std::int32_t cpu)
{
    Readings readings;
    readings.cpuAtStart = readings.cpuAtEnd = cpu;
    return formatReadings(readings);
}

TEST(JudgeStep, AFailedCopyIsNamedWithItsCpuAndCause)
{
    const std::vector<std::uint32_t> cpus = {4, 6, 9};
    struct Case {
        const char* what;
        bool single;
        StepRun run;
        std::string failure;
    };
    CopyEnd killed;
    killed.ready = true;
    killed.signal = 9;
    // The number after the list is the failed copy's index from 0: index 1 becomes "copy 2 of 3",
    // on cpus[1], which is CPU 6. The program's name and the final newline must both be gone from
    // the message.
    StepRun refused{StepEnd::copyFailed,
                    {exitedWith(0, goodReadings(4)),
                     exitedWith(1, "tevu-rate: cannot allocate a test array of 500000 elements "
                                   "of 2 bytes (1000000 bytes)\n"),
                     CopyEnd{}},
                    1,
                    "",
                    0};
    // Index 2 picks the killed copy and CPU 9; the two empty ends before it must not be blamed.
    StepRun killedRun{StepEnd::copyFailed, {CopyEnd{}, CopyEnd{}, killed}, 2, "", 0};
    StepRun silent{StepEnd::copyFailed, {exitedWith(3, "")}, 0, "", 0};
    // Status 0 is no success here: without ready, the copy ended too soon, and the message says so
    // instead of giving the status.
    StepRun early{StepEnd::copyFailed, {exitedWith(0, "", false)}, 0, "", 0};
    // Also not ready, but this copy left a text, which takes precedence over "ended before it was
    // ready". Its line ends in \r\n, and both characters must go.
    StepRun unpinned{StepEnd::copyFailed,
                     {exitedWith(1, "cannot pin itself there: Invalid argument\r\n", false)},
                     0,
                     "",
                     0};
    // The list of ends is empty while the index is 1, so the message has to come from the index,
    // the CPU list and the cause alone.
    StepRun unstarted{StepEnd::startFailed, {}, 1, "Resource temporarily unavailable", 0};
    const Case cases[] = {
        {"the kernels' own message, the program's name taken off", false, refused,
         "copy 2 of 3 on CPU 6: cannot allocate a test array of 500000 elements of 2 bytes "
         "(1000000 bytes)"},
        {"a copy killed by a signal", false, killedRun,
         "copy 3 of 3 on CPU 9 was killed by " + signalName(9)},
        {"a copy that exits without a word", false, silent,
         "copy 1 of 3 on CPU 4 exited with status 3"},
        {"a copy that ends before the start", false, early,
         "copy 1 of 3 on CPU 4 ended before it was ready"},
        {"the single copy's own message", true, unpinned,
         "the single copy on CPU 4: cannot pin itself there: Invalid argument"},
        {"a copy that cannot be started", false, unstarted,
         "cannot start copy 2 of 3 on CPU 6: Resource temporarily unavailable"},
    };
    for (const Case& c : cases) {
        // A single copy is judged against a list of one CPU, and its message carries no "1 of 1".
        const std::vector<std::uint32_t> used = c.single ? std::vector<std::uint32_t>{4} : cpus;
        const StepResult result = judgeStep(used, c.single, c.run);
        EXPECT_EQ(result.failure, c.failure) << c.what;
        EXPECT_TRUE(result.copies.empty()) << c.what;
        EXPECT_EQ(result.signal, 0) << c.what;
    }
}

TEST(JudgeStep, ASignalEndsTheStepWithItsName)
{
    // The index 0 names no culprit here: the expected message mentions the signal and no copy.
    StepRun run{StepEnd::interrupted, {CopyEnd{}, CopyEnd{}}, 0, "", SIGTERM};
    const StepResult result = judgeStep({0, 1}, false, run);
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_EQ(result.failure, "ended by " + signalName(SIGTERM) + "; every copy has ended");
}

TEST(JudgeStep, ACompletedStepGivesEveryCopyInTheOrderOfItsCpus)
{
    // The CPUs run 6, 2 on purpose: a result sorted by CPU number would fail the checks below,
    // while copies are numbered from 1 in list order.
    StepRun run{StepEnd::completed,
                {exitedWith(0, goodReadings(6)), exitedWith(0, goodReadings(2))},
                0,
                "",
                0};
    const StepResult result = judgeStep({6, 2}, false, run);
    ASSERT_EQ(result.failure, "");
    ASSERT_EQ(result.copies.size(), 2u);
    EXPECT_EQ(result.copies[0].copy, 1u);
    EXPECT_EQ(result.copies[0].cpu, 6u);
    EXPECT_EQ(result.copies[0].readings.cpuAtStart, 6);
    EXPECT_EQ(result.copies[1].copy, 2u);
    EXPECT_EQ(result.copies[1].cpu, 2u);
    EXPECT_EQ(result.copies[1].readings.cpuAtEnd, 2);
}

TEST(JudgeStep, ReadingsThatCannotBeReadFailTheStep)
{
    // Both copies exited with status 0, so only parsing the second text can reveal the failure.
    // The first copy's good readings are then withheld too.
    StepRun run{StepEnd::completed,
                {exitedWith(0, goodReadings(0)), exitedWith(0, "readings 1\n")},
                0,
                "",
                0};
    const StepResult result = judgeStep({0, 1}, false, run);
    EXPECT_EQ(result.failure, "copy 2 of 2 on CPU 1 sent readings that cannot be read");
    EXPECT_TRUE(result.copies.empty());
}

}  // namespace
