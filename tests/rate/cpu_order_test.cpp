// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// Which CPUs the copies take, in which order, and the steps of a sweep.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rate/cpu_order.hpp"

namespace {

using tevu::MaskCpu;
using tevu::rate::copyOrder;
using tevu::rate::cpuListText;
using tevu::rate::firstCpuOfEachCore;
using tevu::rate::stepCounts;
using Cpus = std::vector<std::uint32_t>;

struct OrderCase {
    const char* what;
    std::vector<MaskCpu> mask;
    Cpus order;
    Cpus perCore;
};

const OrderCase orderCases[] = {
    {"no SMT: every CPU a core of its own",
     {{0, 0}, {1, 1}, {2, 2}, {3, 3}},
     {0, 1, 2, 3},
     {0, 1, 2, 3}},
    // Linux on most x86 machines: CPU n and n + 4 are siblings.
    {"siblings numbered apart",
     {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {5, 1}, {6, 2}, {7, 3}},
     {0, 1, 2, 3, 4, 5, 6, 7},
     {0, 1, 2, 3}},
    // Other machines number the siblings side by side: the copies still
    // take one CPU of every core first.
    {"siblings side by side",
     {{0, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 4}},
     {0, 2, 4, 1, 3, 5},
     {0, 2, 4}},
    {"four threads a core",
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 4}, {5, 4}, {6, 4}, {7, 4}},
     {0, 4, 1, 5, 2, 6, 3, 7},
     {0, 4}},
    // taskset -c 1,2,5: the mask holds part of a core; its first CPU in the
    // mask stands for it.
    {"a mask with part of a core", {{1, 0}, {2, 2}, {5, 4}}, {1, 2, 5}, {1, 2, 5}},
    {"a mask with one sibling missing", {{0, 0}, {2, 2}, {3, 2}}, {0, 2, 3}, {0, 2}},
    {"cores numbered out of order", {{0, 9}, {1, 3}, {2, 9}, {3, 3}}, {0, 1, 2, 3}, {0, 1}},
    {"a mask given out of order", {{3, 3}, {0, 0}, {2, 0}, {1, 1}}, {0, 1, 3, 2}, {0, 1, 3}},
    {"one CPU", {{7, 7}}, {7}, {7}},
};

TEST(CpuOrder, OneCpuOfEveryCoreBeforeAnySecondOne)
{
    for (const OrderCase& c : orderCases) {
        EXPECT_EQ(copyOrder(c.mask), c.order) << c.what;
        EXPECT_EQ(firstCpuOfEachCore(c.mask), c.perCore) << c.what;
    }
}

TEST(CpuOrder, ASweepDoublesUpToTheCountAndEndsOnIt)
{
    EXPECT_EQ(stepCounts(1, true), Cpus({1}));
    EXPECT_EQ(stepCounts(2, true), Cpus({1, 2}));
    EXPECT_EQ(stepCounts(8, true), Cpus({1, 2, 4, 8}));
    EXPECT_EQ(stepCounts(15, true), Cpus({1, 2, 4, 8, 15}));
    EXPECT_EQ(stepCounts(256, true), Cpus({1, 2, 4, 8, 16, 32, 64, 128, 256}));
    EXPECT_EQ(stepCounts(15, false), Cpus({15}));
    EXPECT_EQ(stepCounts(1, false), Cpus({1}));
}

TEST(CpuOrder, ListsJoinRunsOfCpus)
{
    EXPECT_EQ(cpuListText({0}), "0");
    EXPECT_EQ(cpuListText({0, 1}), "0-1");
    EXPECT_EQ(cpuListText({0, 1, 2, 3}), "0-3");
    EXPECT_EQ(cpuListText({3, 5, 7}), "3,5,7");
    EXPECT_EQ(cpuListText({8, 0, 2, 1, 11, 10, 3}), "0-3,8,10-11");
    EXPECT_EQ(cpuListText({0, 4, 1, 5}), "0-1,4-5");
}

}  // namespace
