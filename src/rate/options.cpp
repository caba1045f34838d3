// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/options.hpp"

#include <cstddef>
#include <limits>

namespace tevu::rate {

namespace {

// Parses the command line into an Options value, or into an error message that replaces it.
// parseOptions walks the arguments and sends each to takeLong or takeShort, which find the option
// and its value; both then store values through apply, so -n and --copies are checked alike. A
// shared Reading carries the position, the options so far and the error. Parsing stops at the
// first error, and the options read up to then are dropped.
enum class Option { copies, perCore, sweep, json, help, version };

struct LongOption {
    std::string_view name;
    Option option;
    bool takesValue;
};

// The name is what follows the two dashes. A new entry can make a prefix ambiguous that is
// accepted today: --s now means --sweep because no other name begins with s.
constexpr LongOption longOptions[] = {
    {"copies", Option::copies, true}, {"per-core", Option::perCore, false},
    {"sweep", Option::sweep, false},  {"json", Option::json, true},
    {"help", Option::help, false},    {"version", Option::version, false},
};

std::string quoted(std::string_view text)
{
    std::string quotedText{"'"};
    quotedText += text;
    quotedText += '\'';
    return quotedText;
}

// A copy count: decimal digits only. Above 2^64 - 1 it saturates.
bool readCount(std::string_view text, std::uint64_t& count, std::string& error)
{
    // A negative count is a number, and too small.
    if (text.size() > 1 && text.front() == '-' &&
        text.find_first_not_of("0123456789", 1) == std::string_view::npos) {
        error = "invalid copy count " + quoted(text) + ": at least one copy runs";
        return false;
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        error = "invalid copy count " + quoted(text) + ": not a number";
        return false;
    }
    // Tests before multiplying, so the sum cannot wrap. With 1844674407370955161 read so far, a
    // final 5 gives exactly 2^64 - 1, while a final 6 exceeds the bound and gives the maximum;
    // once there, the count stays there for any further digits.
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    count = 0;
    for (const char digit : text) {
        const auto value = static_cast<std::uint64_t>(digit - '0');
        count = count > (most - value) / 10 ? most : count * 10 + value;
    }
    // Catches 0 and forms such as 000, which are valid digits but run nothing.
    if (count == 0) {
        error = "invalid copy count " + quoted(text) + ": at least one copy runs";
        return false;
    }
    return true;
}

// Applies one option with its value (empty for an option that takes none).
bool apply(Option option, std::string_view value, Options& options, std::string& error)
{
    switch (option) {
    case Option::copies: {
        std::uint64_t count = 0;
        if (!readCount(value, count, error)) {
            return false;
        }
        // Reached only for a valid count, so a bad one leaves the options untouched. The text is
        // kept beside the number, which may have saturated. When the option is repeated, the last
        // one wins.
        options.copies = count;
        options.copiesText = std::string{value};
        return true;
    }
    case Option::perCore: options.perCore = true; return true;
    case Option::sweep: options.sweep = true; return true;
    case Option::json: options.jsonPath = std::string{value}; return true;
    case Option::help: options.help = true; return true;
    case Option::version: options.version = true; return true;
    }
    return false;
}

// The long option that `name` (of `argument`) names exactly, or else the one
// it is a prefix of; null with `error` set when it names none or several.
const LongOption* findLong(std::string_view name, std::string_view argument, std::string& error)
{
    const LongOption* found = nullptr;
    std::size_t matches = 0;
    std::string candidates;
    for (const LongOption& option : longOptions) {
        // An exact name returns at once, whatever prefixes were seen before it, so an option whose
        // name begins another's can still be chosen.
        if (option.name == name) {
            return &option;
        }
        // An empty name, as in --=x, is a prefix of every entry; excluding it makes the argument
        // unrecognized instead of ambiguous.
        if (!name.empty() && option.name.substr(0, name.size()) == name) {
            found = &option;
            ++matches;
            candidates += matches > 1 ? " '--" : "'--";
            candidates += option.name;
            candidates += '\'';
        }
    }
    if (matches == 0) {
        error = "unrecognized option " + quoted(argument);
        return nullptr;
    }
    if (matches > 1) {
        error = "option '--" + std::string{name} + "' is ambiguous; possibilities: " + candidates;
        return nullptr;
    }
    return found;
}

// The arguments being read: each function below takes the argument at `at`,
// with its value where it has one, and moves `at` past what it took.
struct Reading {
    const std::vector<std::string_view>& arguments;
    std::size_t at = 0;
    Options options;
    std::string error;
};

bool hasNext(const Reading& reading) { return reading.at + 1 < reading.arguments.size(); }

bool takeLong(Reading& reading)
{
    const std::string_view argument = reading.arguments[reading.at];
    const std::size_t equals = argument.find('=');
    // Cuts the name out between the dashes and the equals sign. For --copies=4 the sign is at 8,
    // so the name has 8 - 2 = 6 characters; without a sign, npos takes the rest.
    const std::string_view name =
        argument.substr(2, equals == std::string_view::npos ? equals : equals - 2);
    const LongOption* option = findLong(name, argument, reading.error);
    if (option == nullptr) {
        return false;
    }
    // Uses the full name from the table, so a message about --cop=… speaks of '--copies'.
    const std::string quotedName = "'--" + std::string{option->name} + "'";
    std::string_view value;
    if (equals != std::string_view::npos) {
        if (!option->takesValue) {
            reading.error = "option " + quotedName + " doesn't allow an argument";
            return false;
        }
        // A value after the sign may be empty and is still passed on: --copies= fails in readCount
        // as not a number, and does not take the next argument.
        value = argument.substr(equals + 1);
    } else if (option->takesValue) {
        if (!hasNext(reading)) {
            reading.error = "option " + quotedName + " requires an argument";
            return false;
        }
        // Takes the next argument whatever it looks like, so --json --sweep writes to a file named
        // --sweep.
        value = reading.arguments[++reading.at];
    }
    return apply(option->option, value, reading.options, reading.error);
}

bool takeShort(Reading& reading)
{
    const std::string_view argument = reading.arguments[reading.at];
    // -h stands with the short options after it, as in GNU's "-hn2".
    std::size_t letter = 1;
    // A run of h's is consumed first. In -hn2 the h sets help, and the n then takes 2 as its
    // value.
    while (letter < argument.size() && argument[letter] == 'h') {
        reading.options.help = true;
        ++letter;
    }
    if (letter == argument.size()) {
        return true;
    }
    if (argument[letter] != 'n') {
        reading.error = "invalid option -- '" + std::string{argument.substr(letter, 1)} + "'";
        return false;
    }
    // Everything after the n is its value, so -n4 gives 4 while -nh gives h, which is not a
    // number. If nothing is left, the next argument is the value.
    std::string_view value = argument.substr(letter + 1);
    if (value.empty()) {
        if (!hasNext(reading)) {
            reading.error = "option requires an argument -- 'n'";
            return false;
        }
        value = reading.arguments[++reading.at];
    }
    return apply(Option::copies, value, reading.options, reading.error);
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string_view>& arguments)
{
    Reading reading{arguments, 0, {}, {}};
    // The functions leave `at` on the last argument they took, and the increment here steps past
    // it.
    for (; reading.at < arguments.size(); ++reading.at) {
        const std::string_view argument = arguments[reading.at];
        bool good = false;
        // Ends the options. No operands are accepted, so anything after it is an error, and alone
        // at the end it is harmless.
        if (argument == "--") {
            if (hasNext(reading)) {
                reading.error = "unexpected argument " + quoted(arguments[reading.at + 1]);
            }
            break;
        }
        if (argument.substr(0, 2) == "--") {
            // Must be tested before the short form, since a long option also begins with a dash. A
            // lone dash or an empty argument matches neither and is unexpected.
            good = takeLong(reading);
        } else if (argument.size() >= 2 && argument[0] == '-') {
            good = takeShort(reading);
        } else {
            reading.error = "unexpected argument " + quoted(argument);
        }
        if (!good) {
            break;
        }
    }
    ParsedOptions parsed;
    parsed.error = reading.error;
    // The error text alone decides the outcome, so each failure above has to set it. Help and
    // version do not end the parsing: --help followed by an unknown option is still an error.
    if (parsed.error.empty()) {
        parsed.options = reading.options;
    }
    return parsed;
}

std::string usageText()
{
    return "Usage: tevu-rate [OPTION]...\n"
           "Run copies of tevu's battery at the same time, one process on each CPU of the\n"
           "affinity mask, and report how the machine scales.\n"
           "\n"
           "  -n, --copies=N  run N copies (default: one per CPU of the mask)\n"
           "      --per-core  one copy per physical core, leaving SMT siblings idle\n"
           "      --sweep     run 1, 2, 4, ... copies up to N, and N itself\n"
           "      --json=FILE also write the report to FILE as JSON; with FILE '-', the\n"
           "                  JSON goes to standard output and the text to standard error\n"
           "  -h, --help      display this help and exit\n"
           "      --version   output version information and exit\n"
           "\n"
           "A single copy runs alone on the first CPU of the mask first. Times are in\n"
           "microseconds; see tevu-rate(1) for what each figure means.\n";
}

}  // namespace tevu::rate
