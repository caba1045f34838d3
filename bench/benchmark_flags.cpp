// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "benchmark_flags.hpp"

namespace tevu::bench {

// Scans the arguments from index 1 without changing them, so the flags remain for the library to
// parse. listsOnly asks it for one flag, with "false" as the default.
std::string_view flagValue(int argc, char** argv, std::string_view name, std::string_view absent)
{
    std::string_view value = absent;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        argument.remove_prefix(argument.starts_with("--") ? 2 : argument.starts_with("-") ? 1 : 0);
        // The "=" must directly follow the name, so a longer flag that merely begins with it is
        // passed over.
        if (argument.starts_with(name) && argument.substr(name.size()).starts_with("=")) {
            value = argument.substr(name.size() + 1);
        } else if (argument == name) {
            value = "true";
        }
    }
    return value;
}

bool listsOnly(int argc, char** argv)
{
    const std::string_view value = flagValue(argc, argv, "benchmark_list_tests", "false");
    return value == "true" || value == "1" || value == "yes" || value == "t" || value == "y";
}

}  // namespace tevu::bench
