// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT
#include "describe/processor_name.hpp"

#include <fstream>
#include <iterator>

namespace tevu {

namespace {

// Finds a processor name by scanning "key : value" text, trying the most descriptive fields first.
// The text is read whole into one string, and the lookups return views into it, so that string
// must outlive them; a name is copied into its own string before it is returned. An empty result
// means not found at every step, until the last one puts fixed words in its place.
std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The value of the first line "key : value" whose key is `key`, or empty.
std::string_view fieldValue(std::string_view cpuinfo, std::string_view key)
{
    while (!cpuinfo.empty()) {
        const auto end = cpuinfo.find('\n');
        const std::string_view line = cpuinfo.substr(0, end);
        // Without a final newline the last line is still examined, and emptying the view then ends
        // the loop.
        cpuinfo = end == std::string_view::npos ? std::string_view{} : cpuinfo.substr(end + 1);
        // Splitting at the first colon leaves later ones in the value. The whole trimmed key must
        // match, so "cpu" does not pick up "cpu family".
        const auto colon = line.find(':');
        if (colon != std::string_view::npos && trimmed(line.substr(0, colon)) == key) {
            const std::string_view value = trimmed(line.substr(colon + 1));
            // A matching key with a blank value does not end the search; a later line may fill it.
            if (!value.empty()) {
                return value;
            }
        }
    }
    return {};
}

}  // namespace

std::string processorNameFromCpuinfo(std::string_view cpuinfo)
{
    for (const std::string_view key : {"model name", "cpu", "uarch"}) {
        const std::string_view value = fieldValue(cpuinfo, key);
        if (!value.empty()) {
            return std::string{value};
        }
    }
    const std::string_view implementer = fieldValue(cpuinfo, "CPU implementer");
    const std::string_view part = fieldValue(cpuinfo, "CPU part");
    // Either number alone is not enough. With 0x41 and 0xd0c the result is "implementer 0x41, part
    // 0xd0c".
    if (!implementer.empty() && !part.empty()) {
        return "implementer " + std::string{implementer} + ", part " + std::string{part};
    }
    // Tried last because x86 also reports a vendor, which would say less than its model name.
    return std::string{fieldValue(cpuinfo, "vendor_id")};
}

std::string processorName()
{
#if defined(__linux__)
    std::ifstream file{"/proc/cpuinfo"};
    // If the file cannot be opened this reads as empty text, which yields no name and falls
    // through to the fixed answer.
    const std::string cpuinfo{std::istreambuf_iterator<char>{file},
                              std::istreambuf_iterator<char>{}};
    std::string name = processorNameFromCpuinfo(cpuinfo);
    if (!name.empty()) {
        return name;
    }
#endif
    return "not reported";
}

}  // namespace tevu
