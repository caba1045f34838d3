// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/sysfs_topology.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace tevu {

namespace {

// A CPU number: one to nine decimal digits, read from the front of `text`.
bool readNumber(std::string_view& text, std::uint32_t& number)
{
    std::size_t digits = 0;
    number = 0;
    // Nine digits reach 999999999 at most, which fits 32 bits, so the sum cannot overflow.
    while (digits < text.size() && digits < 9 && text[digits] >= '0' && text[digits] <= '9') {
        number = number * 10 + static_cast<std::uint32_t>(text[digits] - '0');
        ++digits;
    }
    text.remove_prefix(digits);
    // A digit still in front means a tenth one: the number is refused, not split in two.
    return digits > 0 && (text.empty() || text.front() < '0' || text.front() > '9');
}

}  // namespace

// Takes the kernel's list form, as "0-2,8". After false `cpus` may hold the part read so far.
bool parseCpuList(std::string_view text, std::vector<std::uint32_t>& cpus)
{
    cpus.clear();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return false;
    }
    for (;;) {
        std::uint32_t first = 0;
        if (!readNumber(text, first)) {
            return false;
        }
        // A number without a dash is a range of one.
        std::uint32_t last = first;
        if (!text.empty() && text.front() == '-') {
            text.remove_prefix(1);
            if (!readNumber(text, last) || last < first) {
                return false;
            }
        }
        for (std::uint32_t cpu = first; cpu <= last; ++cpu) {
            cpus.push_back(cpu);
        }
        if (text.empty()) {
            break;
        }
        if (text.front() != ',') {
            return false;
        }
        // The next round demands a number, so a comma at the end, as in "0,", fails.
        text.remove_prefix(1);
    }
    // Ranges may come in any order and overlap: "4,0-2,1" becomes 0, 1, 2, 4. coresFromSysfs
    // relies on the order for its binary search and for taking the smallest sibling from the
    // front.
    std::sort(cpus.begin(), cpus.end());
    cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
    return true;
}

// All or nothing: one CPU whose siblings cannot be read makes `known` false for the whole list.
std::vector<MaskCpu> coresFromSysfs(const std::string& cpuRoot,
                                    const std::vector<std::uint32_t>& cpus, bool& known)
{
    std::vector<MaskCpu> result;
    known = true;
    for (const std::uint32_t cpu : cpus) {
        std::ifstream file{cpuRoot + "/cpu" + std::to_string(cpu) +
                           "/topology/thread_siblings_list"};
        std::vector<std::uint32_t> siblings;
        if (!file.is_open()) {
            known = false;
            break;
        }
        const std::string text{std::istreambuf_iterator<char>{file},
                               std::istreambuf_iterator<char>{}};
        // A CPU is always among its own siblings; a list without it is no
        // topology of this CPU.
        if (!parseCpuList(text, siblings) ||
            !std::binary_search(siblings.begin(), siblings.end(), cpu)) {
            known = false;
            break;
        }
        // The smallest sibling stands for the core, so CPUs 0 and 4 that both list "0,4" both get
        // 0. It need not be in `cpus` itself.
        result.push_back({cpu, siblings.front()});
    }
    // Drops the cores found so far, so that real and assumed ones do not mix, and gives each CPU a
    // core of its own.
    if (!known) {
        result.clear();
        for (const std::uint32_t cpu : cpus) {
            result.push_back({cpu, cpu});
        }
    }
    return result;
}

}  // namespace tevu
