// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/cpu_order.hpp"

#include <algorithm>
#include <map>

namespace tevu::rate {

namespace {

// Each core's CPUs, ascending, the cores in the order of their first CPU.
std::vector<std::vector<std::uint32_t>> coresOf(std::vector<MaskCpu> mask)
{
    // With the CPUs ascending, a core's first entry is its lowest CPU and the cores come out
    // ordered by it, whatever order the mask had.
    std::sort(mask.begin(), mask.end(),
              [](const MaskCpu& a, const MaskCpu& b) { return a.cpu < b.cpu; });
    std::vector<std::vector<std::uint32_t>> cores;
    std::map<std::uint32_t, std::size_t> coreIndex;
    for (const MaskCpu& entry : mask) {
        // Only a core number not seen before takes cores.size(), the index of the list added just
        // below; a known one gives back its earlier index.
        const auto [found, added] = coreIndex.try_emplace(entry.core, cores.size());
        if (added) {
            cores.emplace_back();
        }
        cores[found->second].push_back(entry.cpu);
    }
    return cores;
}

}  // namespace

std::vector<std::uint32_t> copyOrder(const std::vector<MaskCpu>& mask)
{
    const std::vector<std::vector<std::uint32_t>> cores = coresOf(mask);
    std::vector<std::uint32_t> order;
    // Each round takes the CPU at place `thread` from every core that has one: cores {0,4}, {1,5},
    // {2} give 0, 1, 2, then 4, 5. Each entry sits in exactly one core, so the count reaches
    // mask.size() and the loop ends.
    for (std::size_t thread = 0; order.size() < mask.size(); ++thread) {
        for (const std::vector<std::uint32_t>& core : cores) {
            if (thread < core.size()) {
                order.push_back(core[thread]);
            }
        }
    }
    return order;
}

std::vector<std::uint32_t> firstCpuOfEachCore(const std::vector<MaskCpu>& mask)
{
    std::vector<std::uint32_t> firsts;
    for (const std::vector<std::uint32_t>& core : coresOf(mask)) {
        firsts.push_back(core.front());
    }
    return firsts;
}

std::vector<std::uint32_t> stepCounts(std::uint32_t copies, bool sweep)
{
    std::vector<std::uint32_t> counts;
    if (sweep) {
        // 64 bits keep the doubling from wrapping when `copies` is above 2^31. Six copies give 1,
        // 2, 4, 6; four give 1, 2, 4, without a second 4.
        for (std::uint64_t count = 1; count < copies; count *= 2) {
            counts.push_back(static_cast<std::uint32_t>(count));
        }
    }
    counts.push_back(copies);
    return counts;
}

std::string cpuListText(std::vector<std::uint32_t> cpus)
{
    std::sort(cpus.begin(), cpus.end());
    cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
    std::string text;
    for (std::size_t at = 0; at < cpus.size();) {
        std::size_t last = at;
        // Duplicates are gone, so a run is neighbours one apart: 3, 4, 5, 9 gives "3-5", then "9".
        while (last + 1 < cpus.size() && cpus[last + 1] == cpus[last] + 1) {
            ++last;
        }
        if (!text.empty()) {
            text += ',';
        }
        text += std::to_string(cpus[at]);
        if (last > at) {
            text += '-' + std::to_string(cpus[last]);
        }
        at = last + 1;
    }
    return text;
}

}  // namespace tevu::rate
