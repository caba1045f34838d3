// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tevu::rate {

// tevu-rate's command line, read but not yet checked against the machine.
struct Options {
    // -n, --copies: the copy count as given; nothing when not given, which
    // means one copy per CPU of the mask. A count too large for 64 bits is
    // kept as the largest 64-bit number: it is above any mask all the same.
    std::optional<std::uint64_t> copies;
    std::string copiesText;               // the count as written
    bool perCore = false;                 // --per-core
    bool sweep = false;                   // --sweep
    std::optional<std::string> jsonPath;  // --json; "-" for standard output
    bool help = false;                    // -h, --help
    bool version = false;                 // --version
};

// Either the options or the one-line reason why the command line is bad.
struct ParsedOptions {
    Options options;
    std::string error;  // empty when the command line is good
};

// Reads the arguments after the program's name, in GNU's forms: "-n N",
// "-nN", "--copies N", "--copies=N", "-h" (alone or before -n: "-hn2") and
// any unambiguous prefix of a long option ("--cop=4"); "--" ends the
// options. A later option overrides an
// earlier one of the same kind.
ParsedOptions parseOptions(const std::vector<std::string_view>& arguments);

// The text of --help.
std::string usageText();

// The second line of every complaint about the command line.
constexpr const char* usageHint = "Try 'tevu-rate --help' for more information.";

}  // namespace tevu::rate
