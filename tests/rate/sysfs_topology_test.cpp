// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The cores of the CPUs as Linux's topology files give them, read from a
// fake tree of those files.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rate/sysfs_topology.hpp"
#include "support/scratch_folder.hpp"

namespace {

using tevu::coresFromSysfs;
using tevu::MaskCpu;
using tevu::parseCpuList;
using Cpus = std::vector<std::uint32_t>;

TEST(SysfsTopology, CpuListsInLinuxsForm)
{
    struct Case {
        const char* text;
        bool good;
        Cpus cpus;
    };
    // The line end is optional, and the CPUs come out ascending whatever their order in the text:
    // "12,4-5" gives 4, 5, 12. A list without a CPU is refused, with or without its line end, and
    // so is a range that runs down, such as "3-1".
    const Case cases[] = {
        {"0\n", true, {0}},
        {"0-3\n", true, {0, 1, 2, 3}},
        {"0,8\n", true, {0, 8}},
        {"0-1,8-9", true, {0, 1, 8, 9}},
        {"12,4-5\n", true, {4, 5, 12}},
        {"", false, {}},
        {"\n", false, {}},
        {"3-1", false, {}},
        {"1,", false, {}},
        {"a", false, {}},
        {"1-", false, {}},
        {"1 2", false, {}},
    };
    for (const Case& c : cases) {
        Cpus cpus;
        EXPECT_EQ(parseCpuList(c.text, cpus), c.good) << '"' << c.text << '"';
        // What a refused text leaves in cpus is not checked, so nothing here lets a caller rely on
        // it.
        if (c.good) {
            EXPECT_EQ(cpus, c.cpus) << '"' << c.text << '"';
        }
    }
}

class FakeSysfs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before the test as well as after it, because a run that was killed never reaches
        // TearDown. The folder itself is made by the first call of siblings().
        root = tevu::testing::scratchFolder("tevu-sysfs");
        std::filesystem::remove_all(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    void siblings(std::uint32_t cpu, const std::string& list)
    {
        const auto folder = root / ("cpu" + std::to_string(cpu)) / "topology";
        std::filesystem::create_directories(folder);
        // The stream is a temporary, so the file is written and closed when this statement ends,
        // before coresFromSysfs reads it.
        std::ofstream{folder / "thread_siblings_list"} << list;
    }

    std::filesystem::path root;
};

TEST_F(FakeSysfs, EachCpusCoreIsItsLowestSibling)
{
    siblings(0, "0,4\n");
    siblings(1, "1,5\n");
    siblings(4, "0,4\n");
    siblings(5, "1,5\n");
    bool known = false;
    const std::vector<MaskCpu> cores = coresFromSysfs(root.string(), {0, 1, 4, 5}, known);
    ASSERT_TRUE(known);
    ASSERT_EQ(cores.size(), 4u);
    // Pairs of CPU and core, in the order the CPUs were asked for: CPU 4 lists "0,4", so its core
    // is 0.
    const std::uint32_t expected[][2] = {{0, 0}, {1, 1}, {4, 0}, {5, 1}};
    for (std::size_t k = 0; k < cores.size(); ++k) {
        EXPECT_EQ(cores[k].cpu, expected[k][0]);
        EXPECT_EQ(cores[k].core, expected[k][1]) << "CPU " << cores[k].cpu;
    }
}

TEST_F(FakeSysfs, AMissingOrBrokenFileLeavesTheTopologyUnknown)
{
    struct Case {
        const char* what;
        const char* list;  // CPU 1's list; null: no file
    };
    const Case cases[] = {
        {"no file", nullptr},
        {"an empty file", ""},
        {"not a list", "zero\n"},
        {"a list without the CPU itself", "0\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(root);
        // This list is good and names CPU 1 too, so taken alone it would put CPU 1 on core 0. One
        // bad file must drop that: CPU 1 is expected on core 1.
        siblings(0, "0-1\n");
        if (c.list != nullptr) {
            siblings(1, c.list);
        }
        // Starts as the opposite of what is expected, so the call has to clear it.
        bool known = true;
        const std::vector<MaskCpu> cores = coresFromSysfs(root.string(), {0, 1}, known);
        EXPECT_FALSE(known) << c.what;
        ASSERT_EQ(cores.size(), 2u) << c.what;
        // Each CPU is then a core of its own.
        EXPECT_EQ(cores[0].core, 0u) << c.what;
        EXPECT_EQ(cores[1].core, 1u) << c.what;
    }
}

}  // namespace
