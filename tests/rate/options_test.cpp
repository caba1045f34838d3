// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// tevu-rate's command line in GNU's forms, and each way it can be wrong.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rate/options.hpp"

namespace {

using tevu::rate::Options;
using tevu::rate::parseOptions;

// Drives parseOptions with two tables and looks up option spellings in usageText. The rows of good
// command lines give the expected value of each option, including those not mentioned, and go with
// an empty error, which is how the parser reports success. The rows of bad ones give the exact
// message, without program name or line end. The arguments start after the program's name, and the
// parser is told nothing of the CPUs, so a count too large for the machine is no error here.
struct GoodCase {
    const char* what;
    std::vector<std::string_view> arguments;
    // Empty means that no count was given, which differs from 0, a count the parser refuses.
    std::optional<std::uint64_t> copies;
    bool perCore;
    bool sweep;
    std::optional<std::string> json;
    bool help;
    bool version;
};

// A long option splits at its first equals sign, so --json=a=b.json names a=b.json, and a separate
// value is taken whatever it looks like, as in --json --sweep. Among joined short options -n takes
// the rest of the word: -hn3 is -h and a count of 3. A count beyond 64 bits becomes the largest
// value instead of wrapping round to a smaller one that could pass for a real request.
const GoodCase goodCases[] = {
    {"nothing: one copy per CPU", {}, std::nullopt, false, false, std::nullopt, false, false},
    {"-n N", {"-n", "4"}, 4, false, false, std::nullopt, false, false},
    {"-nN", {"-n12"}, 12, false, false, std::nullopt, false, false},
    {"--copies N", {"--copies", "3"}, 3, false, false, std::nullopt, false, false},
    {"--copies=N", {"--copies=7"}, 7, false, false, std::nullopt, false, false},
    {"a prefix of --copies", {"--cop=2"}, 2, false, false, std::nullopt, false, false},
    {"the last count counts",
     {"-n", "2", "--copies=5"},
     5,
     false,
     false,
     std::nullopt,
     false,
     false},
    {"leading zeros", {"-n", "007"}, 7, false, false, std::nullopt, false, false},
    {"a count above 64 bits saturates",
     {"-n", "99999999999999999999999"},
     std::numeric_limits<std::uint64_t>::max(),
     false,
     false,
     std::nullopt,
     false,
     false},
    {"--per-core", {"--per-core"}, std::nullopt, true, false, std::nullopt, false, false},
    {"--sweep", {"--sweep"}, std::nullopt, false, true, std::nullopt, false, false},
    {"a prefix of --sweep", {"--sw"}, std::nullopt, false, true, std::nullopt, false, false},
    {"a one-letter prefix", {"--p"}, std::nullopt, true, false, std::nullopt, false, false},
    {"--json FILE", {"--json", "r.json"}, std::nullopt, false, false, "r.json", false, false},
    {"--json=FILE", {"--json=a=b.json"}, std::nullopt, false, false, "a=b.json", false, false},
    {"--json with a file named like an option",
     {"--json", "--sweep"},
     std::nullopt,
     false,
     false,
     "--sweep",
     false,
     false},
    {"--help", {"--help"}, std::nullopt, false, false, std::nullopt, true, false},
    {"--version", {"--version"}, std::nullopt, false, false, std::nullopt, false, true},
    {"-h", {"-h"}, std::nullopt, false, false, std::nullopt, true, false},
    {"-h before -n", {"-hn3"}, 3, false, false, std::nullopt, true, false},
    {"-h after other options",
     {"--sweep", "-h"},
     std::nullopt,
     false,
     true,
     std::nullopt,
     true,
     false},
    {"--json - for standard output",
     {"--json", "-"},
     std::nullopt,
     false,
     false,
     "-",
     false,
     false},
    {"--json=-", {"--json=-"}, std::nullopt, false, false, "-", false, false},
    {"-- ends the options",
     {"--sweep", "--"},
     std::nullopt,
     false,
     true,
     std::nullopt,
     false,
     false},
    {"all together",
     {"--per-core", "-n2", "--sweep", "--json=x"},
     2,
     true,
     true,
     "x",
     false,
     false},
};

TEST(RateOptions, GoodCommandLines)
{
    for (const GoodCase& c : goodCases) {
        const auto parsed = parseOptions(c.arguments);
        EXPECT_EQ(parsed.error, "") << c.what;
        const Options& o = parsed.options;
        EXPECT_EQ(o.copies, c.copies) << c.what;
        EXPECT_EQ(o.perCore, c.perCore) << c.what;
        EXPECT_EQ(o.sweep, c.sweep) << c.what;
        EXPECT_EQ(o.jsonPath, c.json) << c.what;
        EXPECT_EQ(o.help, c.help) << c.what;
        EXPECT_EQ(o.version, c.version) << c.what;
    }
}

struct BadCase {
    const char* what;
    std::vector<std::string_view> arguments;
    const char* error;
};

// A minus followed by digits alone is read as a number below one and gets the message for 0; a
// minus with nothing or a letter after it is not a number, nor is +3. An unknown long option is
// quoted with its value, --threads=4, while a known one that takes no value is named without it.
// In --=4 the name is empty, and must not pass as a prefix of the real options.
const BadCase badCases[] = {
    {"a count of 0", {"-n", "0"}, "invalid copy count '0': at least one copy runs"},
    {"a count of 000", {"--copies=000"}, "invalid copy count '000': at least one copy runs"},
    {"a word for a count", {"-n", "four"}, "invalid copy count 'four': not a number"},
    {"a negative count", {"--copies=-1"}, "invalid copy count '-1': at least one copy runs"},
    {"-n -1", {"-n", "-1"}, "invalid copy count '-1': at least one copy runs"},
    {"a negative count in one", {"-n-12"}, "invalid copy count '-12': at least one copy runs"},
    {"a lone minus for a count", {"-n", "-"}, "invalid copy count '-': not a number"},
    {"a minus before a word", {"-n", "-x"}, "invalid copy count '-x': not a number"},
    {"another letter after -h", {"-hx"}, "invalid option -- 'x'"},
    {"a count with a sign", {"-n+3"}, "invalid copy count '+3': not a number"},
    {"an empty count", {"--copies="}, "invalid copy count '': not a number"},
    {"a count with a tail", {"-n", "4x"}, "invalid copy count '4x': not a number"},
    {"-n without its count", {"-n"}, "option requires an argument -- 'n'"},
    {"--copies without its count", {"--copies"}, "option '--copies' requires an argument"},
    {"--json without its file", {"--json"}, "option '--json' requires an argument"},
    {"an unknown long option", {"--threads=4"}, "unrecognized option '--threads=4'"},
    {"an unknown short option", {"-t"}, "invalid option -- 't'"},
    {"a value for --sweep", {"--sweep=yes"}, "option '--sweep' doesn't allow an argument"},
    {"an argument", {"extra"}, "unexpected argument 'extra'"},
    {"an argument after --", {"--", "-n"}, "unexpected argument '-n'"},
    {"a lone dash", {"-"}, "unexpected argument '-'"},
    {"an empty long option", {"--=4"}, "unrecognized option '--=4'"},
    {"a bad option after good ones",
     {"--sweep", "-n", "2", "--bogus"},
     "unrecognized option '--bogus'"},
};

TEST(RateOptions, BadCommandLinesSayWhyInOneLine)
{
    for (const BadCase& c : badCases) {
        const auto parsed = parseOptions(c.arguments);
        EXPECT_EQ(parsed.error, c.error) << c.what;
        // Matters where --sweep is read before the fault, as in --sweep -n 2 --bogus: the good
        // options ahead of the bad one must not come back.
        EXPECT_FALSE(parsed.options.sweep) << c.what << ": options kept from a bad command line";
        // The program prints its name before this text and a line end after it, so a line feed
        // inside would split the message.
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << c.what;
    }
}

TEST(RateOptions, HelpNamesEveryOption)
{
    const std::string usage = tevu::rate::usageText();
    // A plain substring search: each spelling, with the name of its value, must match exactly,
    // while the text around it is free to change.
    for (const char* option :
         {"-n, --copies=N", "--per-core", "--sweep", "--json=FILE", "-h, --help", "--version"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

}  // namespace
