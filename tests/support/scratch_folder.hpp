// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// A folder of the running test's own under the system's temporary folder,
// named for the test program's process and the test: two suites that run at
// once (two builds' suites side by side, each under ctest -j) never share
// one, as they could when the name came from a seed taken from the clock.
// The caller makes it, and removes it when the test ends.

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace tevu::testing {

inline std::filesystem::path scratchFolder(std::string_view prefix)
{
#ifdef _WIN32
    const auto process = ::_getpid();
#else
    const auto process = ::getpid();
#endif
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string{prefix} + "-" + std::to_string(process) + "-" +
                       test->test_suite_name() + "-" + test->name();
    // A parameterised test's names hold slashes.
    std::replace(name.begin(), name.end(), '/', '.');
    return std::filesystem::temp_directory_path() / name;
}

}  // namespace tevu::testing
