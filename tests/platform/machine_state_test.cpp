// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The machine's state read from fake /proc and /sys trees, and the busy
// verdict given from the states recorded there. On a system whose unit
// reads nothing, the same trees give nothing and no verdict.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine_state.hpp"
#include "support/scratch_folder.hpp"

namespace {

using tevu::MachineSnapshot;
using tevu::MachineState;

// A tree of the files the unit reads, under a folder of the test's own.
class FakeMachine : public ::testing::Test {
protected:
    // Each test starts with no folder at all: remove_all clears what a broken-off run left behind
    // and is content when nothing is there. put() then creates the folders it needs, so a tree
    // holds just the files its test wrote.
    void SetUp() override
    {
        base = tevu::testing::scratchFolder("tevu-machine");
        std::filesystem::remove_all(base);
    }
    // GoogleTest calls this after a failed ASSERT or a skip as well, so the trees go whichever way
    // the test ends.
    void TearDown() override { std::filesystem::remove_all(base); }

    // Writes `text` to `path` under the tree `tree`; the tree's root.
    std::string put(const std::string& tree, const std::string& path, const std::string& text)
    {
        // `path` must be relative, as in "proc/stat". With a leading slash, operator/ would drop
        // `base` and `tree`, and the write would aim at the machine's real /proc or /sys.
        const std::filesystem::path file = base / tree / path;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream is flushed and closed at the end of this statement, so the text is
        // in the file before any reader opens it. A second put() to the same path replaces the
        // text.
        std::ofstream{file} << text;
        return (base / tree).string();
    }

    // Only builds the name and creates nothing; the tree exists once put() has written a file into
    // it.
    std::string root(const std::string& tree) { return (base / tree).string(); }

    std::filesystem::path base;
};

// /proc/stat's line for one CPU, with `busy` user ticks, `idle` idle ticks
// and `steal` steal ticks, and 5 guest ticks that user time already holds.
std::string cpuLine(std::uint32_t cpu, std::uint64_t busy, std::uint64_t idle, std::uint64_t steal)
{
    // The order is user, nice, system, idle, iowait, irq, softirq, steal, guest, guest_nice.
    // cpuLine(0, 100, 50, 7) gives "cpu0 100 0 0 50 0 0 0 7 5 0", whose total is 100 + 50 + 7 =
    // 157; adding the guest field would make it 162.
    return "cpu" + std::to_string(cpu) + " " + std::to_string(busy) + " 0 0 " +
           std::to_string(idle) + " 0 0 0 " + std::to_string(steal) + " 5 0\n";
}

// A whole /proc/stat around the given CPU lines. `running` is written as procs_running, which
// counts the task that reads the file too, so a test that wants n other tasks passes n + 1.
std::string statText(const std::vector<std::string>& cpuLines, std::uint32_t running)
{
    std::string text = "cpu  1 2 3 4 5 6 7 8 9 10\n";
    for (const std::string& line : cpuLines) {
        text += line;
    }
    return text + "intr 1 2 3\nctxt 5\nprocs_running " + std::to_string(running) +
           "\nprocs_blocked 0\n";
}

TEST_F(FakeMachine, ReadsLoadRunnableStealGovernorAndBoost)
{
    // CPU 1 is left out, so the second entry must take its number 2 from the line's name and not
    // from its position.
    put("m", "proc/stat", statText({cpuLine(0, 100, 50, 7), cpuLine(2, 10, 20, 0)}, 3));
    put("m", "proc/loadavg", "1.25 0.50 0.10 3/200 999\n");
    put("m", "sys/devices/system/cpu/cpu0/cpufreq/scaling_governor", "powersave\n");
    put("m", "sys/devices/system/cpu/cpu2/cpufreq/scaling_governor", "performance\n");
    put("m", "sys/devices/system/cpu/cpufreq/boost", "1\n");
    const MachineSnapshot snapshot = tevu::readMachineSnapshot(root("m"));
    // The files are in place here too, so a unit that reads nothing must leave every field empty
    // rather than fill in a zero or a false.
    if (!tevu::machineStateReported()) {
        EXPECT_FALSE(snapshot.loadAverage);
        EXPECT_FALSE(snapshot.runnableTasks);
        EXPECT_TRUE(snapshot.cpuTimes.empty());
        EXPECT_FALSE(snapshot.governor);
        EXPECT_FALSE(snapshot.boost);
        return;
    }
    // The ASSERT ends the test before an empty optional is dereferenced on the next line.
    ASSERT_TRUE(snapshot.loadAverage);
    EXPECT_DOUBLE_EQ(*snapshot.loadAverage, 1.25);
    ASSERT_TRUE(snapshot.runnableTasks);
    EXPECT_EQ(*snapshot.runnableTasks, 3u);
    // The machine-wide "cpu" line is no CPU; guest ticks are not counted twice.
    ASSERT_EQ(snapshot.cpuTimes.size(), 2u);
    EXPECT_EQ(snapshot.cpuTimes[0].cpu, 0u);
    EXPECT_EQ(snapshot.cpuTimes[0].total, 157u);
    EXPECT_EQ(snapshot.cpuTimes[0].steal, 7u);
    EXPECT_EQ(snapshot.cpuTimes[1].cpu, 2u);
    EXPECT_EQ(snapshot.cpuTimes[1].total, 30u);
    // CPU 0 has powersave and CPU 2 performance, so the expected text is in alphabetical order,
    // not CPU order. An empty governor would compare as "none" and fail without being
    // dereferenced.
    EXPECT_EQ(snapshot.governor.value_or("none"), "performance powersave");
    EXPECT_EQ(snapshot.boost, true);
}

TEST_F(FakeMachine, WhatTheTreeLacksIsNotReported)
{
    // One file without any of the wanted figures makes the tree exist, so the test is about absent
    // entries and not about an absent root.
    put("empty", "proc/version", "Linux\n");
    const MachineSnapshot nothing = tevu::readMachineSnapshot(root("empty"));
    EXPECT_FALSE(nothing.loadAverage);
    EXPECT_FALSE(nothing.runnableTasks);
    EXPECT_TRUE(nothing.cpuTimes.empty());
    EXPECT_FALSE(nothing.governor);
    EXPECT_FALSE(nothing.boost);
    // This asks whether there is an answer at all: an optional that holds false would fail here,
    // since "no hypervisor" is more than the tree can tell.
    EXPECT_FALSE(tevu::readHypervisor(root("empty")));
    const auto fields = tevu::describeSnapshot(nothing, "before_");
    ASSERT_EQ(fields.size(), 6u);
    for (const auto& [name, text] : fields) {
        // rfind with position 0 can only match at the start, so this checks that the name begins
        // with the prefix.
        EXPECT_EQ(name.rfind("before_", 0), 0u) << name;
        EXPECT_EQ(text, tevu::notReported) << name;
    }
}

TEST_F(FakeMachine, BoostFromCpufreqOrFromIntelPstate)
{
    if (!tevu::machineStateReported()) {
        GTEST_SKIP() << "this system's unit reads no machine state";
    }
    struct Case {
        const char* what;
        const char* path;
        const char* text;
        bool boost;
    };
    // The two files have opposite senses: 1 in boost means on, while 1 in no_turbo means off. Each
    // case writes only one of them, so each must be enough alone.
    const Case cases[] = {
        {"cpufreq boost on", "sys/devices/system/cpu/cpufreq/boost", "1\n", true},
        {"cpufreq boost off", "sys/devices/system/cpu/cpufreq/boost", "0\n", false},
        {"turbo allowed", "sys/devices/system/cpu/intel_pstate/no_turbo", "0\n", true},
        {"turbo refused", "sys/devices/system/cpu/intel_pstate/no_turbo", "1\n", false},
    };
    int index = 0;
    for (const Case& c : cases) {
        // A tree for each case, "0-boost", "1-boost" and so on; in a shared one the boost file of
        // an earlier case would still be there when no_turbo is tested.
        const std::string tree = std::to_string(index++) + "-boost";
        const MachineSnapshot snapshot = tevu::readMachineSnapshot(put(tree, c.path, c.text));
        EXPECT_EQ(snapshot.boost, c.boost) << c.what;
    }
}

TEST_F(FakeMachine, HypervisorFromItsFlagOrFromSysHypervisor)
{
    if (!tevu::machineStateReported()) {
        GTEST_SKIP() << "this system's unit reads no machine state";
    }
    struct Case {
        const char* what;
        const char* path;
        const char* text;
        // Three answers: true, false when a flags line lacks the word, and nullopt when there is
        // no flags line to judge by.
        std::optional<bool> hypervisor;
    };
    // The false cases pin down the match: the word counts only on the line named exactly "flags",
    // not on "vmx flags", and only as a whole word, not inside "not_hypervisor".
    const Case cases[] = {
        {"x86 under a hypervisor", "proc/cpuinfo",
         "processor\t: 0\nflags\t\t: fpu sse2 hypervisor lahf_lm\n", true},
        {"x86 on bare metal", "proc/cpuinfo",
         "processor\t: 0\nflags\t\t: fpu sse2 lahf_lm\nvmx flags\t: hypervisor\n", false},
        {"a flag whose name holds the word", "proc/cpuinfo", "flags\t\t: fpu not_hypervisor\n",
         false},
        {"Xen's own file", "sys/hypervisor/type", "xen\n", true},
        {"a processor without flags", "proc/cpuinfo", "processor\t: 0\nFeatures\t: fp asimd\n",
         std::nullopt},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string tree = std::to_string(index++) + "-hypervisor";
        EXPECT_EQ(tevu::readHypervisor(put(tree, c.path, c.text)), c.hypervisor) << c.what;
    }
}

// The verdict on copies on CPUs 0 and 1 of a four-CPU machine, from the
// trees before and after a run.
TEST_F(FakeMachine, BusyReasonsFromTheStatesBeforeAndAfter)
{
    struct Case {
        const char* what;
        std::string statBefore, statAfter;
        // A null governorBefore means that neither tree gets a governor file. When it is set,
        // governorAfter must be set too, because put() makes a std::string from it.
        const char* loadBefore;
        const char* governorBefore;
        const char* governorAfter;
        // The exact sentences in their order; empty for a machine that was not busy.
        std::vector<std::string> reasons;
    };
    const std::vector<std::string> quietBefore = {cpuLine(0, 100, 0, 0), cpuLine(1, 100, 0, 0),
                                                  cpuLine(2, 0, 100, 0), cpuLine(3, 0, 100, 0)};
    // 1000 ticks on each CPU, none stolen.
    const std::vector<std::string> quietAfter = {cpuLine(0, 1100, 0, 0), cpuLine(1, 1100, 0, 0),
                                                 cpuLine(2, 0, 1100, 0), cpuLine(3, 0, 1100, 0)};
    // 1000 ticks on each CPU; 30 + 40 of the copies' 2000 stolen (3.5%),
    // and CPU 3's 900 stolen, which is no copy's.
    const std::vector<std::string> stolenAfter = {cpuLine(0, 1070, 0, 30), cpuLine(1, 1060, 0, 40),
                                                  cpuLine(2, 0, 1100, 0), cpuLine(3, 0, 200, 900)};
    // 30 of the copies' 2000 stolen (1.5%).
    const std::vector<std::string> littleStolenAfter = {
        cpuLine(0, 1070, 0, 30), cpuLine(1, 1100, 0, 0), cpuLine(2, 0, 1100, 0),
        cpuLine(3, 0, 1100, 0)};
    // Two of the four CPUs are free beside the copies, and the limit itself is still quiet:
    // procs_running 3 less the reader is 2 tasks, which fit, while 4 leaves 3, which do not. A
    // load of 2.00 passes and 2.04 does not, though the message rounds it to 2.0. Were CPU 3
    // counted, steal would be 970 of 4000 ticks, 24.3%, instead of 70 of 2000.
    const Case cases[] = {
        {"a quiet machine: only the reader runs, load within the free CPUs",
         statText(quietBefore, 1),
         statText(quietAfter, 3),
         "2.00 1 1 1/1 1\n",
         "performance",
         "performance",
         {}},
        {"two other tasks fit beside the copies",
         statText(quietBefore, 3),
         statText(quietAfter, 3),
         "0.10 1 1 1/1 1\n",
         nullptr,
         nullptr,
         {}},
        {"three other tasks before the run cannot",
         statText(quietBefore, 4),
         statText(quietAfter, 1),
         "0.10 1 1 1/1 1\n",
         nullptr,
         nullptr,
         {"3 other tasks were runnable before the run, more than the 2 CPUs beside the copies'"}},
        {"and after it",
         statText(quietBefore, 1),
         statText(quietAfter, 5),
         "0.10 1 1 1/1 1\n",
         nullptr,
         nullptr,
         {"4 other tasks were runnable after the run, more than the 2 CPUs beside the copies'"}},
        {"a load above the free CPUs",
         statText(quietBefore, 1),
         statText(quietAfter, 1),
         "2.04 1 1 1/1 1\n",
         nullptr,
         nullptr,
         {"the load average was 2.0 before the run, above the 2 CPUs beside the copies'"}},
        {"steal on the copies' CPUs",
         statText(quietBefore, 1),
         statText(stolenAfter, 1),
         "0.10 1 1 1/1 1\n",
         nullptr,
         nullptr,
         {"steal was 3.5% of the copies' CPU time"}},
        {"steal within the limit",
         statText(quietBefore, 1),
         statText(littleStolenAfter, 1),
         "0.10 1 1 1/1 1\n",
         nullptr,
         nullptr,
         {}},
        {"the governor changed",
         statText(quietBefore, 1),
         statText(quietAfter, 1),
         "0.10 1 1 1/1 1\n",
         "performance",
         "powersave",
         {"the frequency governor changed from performance to powersave during the run"}},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string before = std::to_string(index) + "-before";
        const std::string after = std::to_string(index) + "-after";
        // Raised only after both names are built, so the two trees of a case share one number.
        ++index;
        put(before, "proc/stat", c.statBefore);
        put(before, "proc/loadavg", c.loadBefore);
        put(after, "proc/stat", c.statAfter);
        // The load after the run holds the copies' own, and says nothing.
        put(after, "proc/loadavg", "9.00 1 1 1/1 1\n");
        if (c.governorBefore != nullptr) {
            put(before, "sys/devices/system/cpu/cpu0/cpufreq/scaling_governor", c.governorBefore);
            put(after, "sys/devices/system/cpu/cpu0/cpufreq/scaling_governor", c.governorAfter);
        }
        // The state before must be recorded first, since recordMachineAfter adds to that same
        // object; the verdict needs both halves.
        MachineState state = tevu::recordMachineBefore(root(before));
        tevu::recordMachineAfter(state, root(after));
        const std::vector<std::string> reasons = tevu::busyReasons(state, {0, 1});
        if (tevu::machineStateReported()) {
            EXPECT_EQ(reasons, c.reasons) << c.what;
        } else {
            EXPECT_TRUE(reasons.empty()) << c.what;
        }
    }
}

TEST_F(FakeMachine, StealPerCpuAndOverSeveral)
{
    if (!tevu::machineStateReported()) {
        GTEST_SKIP() << "this system's unit reads no machine state";
    }
    MachineState state;
    // Each entry is CPU, total ticks, stolen ticks. Only the growth between the snapshots counts:
    // CPU 0 lost 100 of 1000 ticks, 10%, and CPU 1 lost 0 of 500, although its steal counter
    // stands at 10.
    state.before.cpuTimes = {{0, 1000, 0}, {1, 1000, 10}, {2, 500, 0}, {4, 100, 0}};
    state.after.cpuTimes = {{0, 2000, 100}, {1, 1500, 10}, {2, 400, 0}};
    // The fallback of -1 is no possible percentage, so a missing value fails the comparison
    // instead of being dereferenced.
    EXPECT_DOUBLE_EQ(tevu::stealPercentOf(state, 0).value_or(-1), 10.0);
    EXPECT_DOUBLE_EQ(tevu::stealPercentOf(state, 1).value_or(-1), 0.0);
    // Ticks are summed before dividing: 100 of 1000 + 500 is about 6.7%, not the 5% that averaging
    // the two CPUs' percentages would give.
    EXPECT_DOUBLE_EQ(tevu::stealPercent(state, {0, 1}).value_or(-1), 100.0 / 1500 * 100);
    // A counter that went back (the CPU went offline and came back) and a
    // CPU missing from a snapshot tell nothing.
    EXPECT_FALSE(tevu::stealPercentOf(state, 2));
    // CPU 3 is in neither snapshot, while CPU 4 below is only in the first.
    EXPECT_FALSE(tevu::stealPercentOf(state, 3));
    EXPECT_FALSE(tevu::stealPercentOf(state, 4)) << "a CPU gone offline during the run";
    // One CPU without figures leaves the whole answer empty, even though CPU 0 alone would give
    // 10%.
    EXPECT_FALSE(tevu::stealPercent(state, {0, 3}));
}

}  // namespace
