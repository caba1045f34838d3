// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rate/cpus.hpp"

namespace tevu::rate {

// The mask's CPUs in the order the copies take them, one physical core at a
// time: the first CPU of every core (cores in the order of their first CPU),
// then the second CPU of every core, and so on. A step of k copies takes the
// first k, so that no two copies share a core while a core is idle.
std::vector<std::uint32_t> copyOrder(const std::vector<MaskCpu>& mask);

// The first CPU of every core of the mask, in ascending order: --per-core.
std::vector<std::uint32_t> firstCpuOfEachCore(const std::vector<MaskCpu>& mask);

// The copy counts of the steps: 1, 2, 4, ... below `copies`, then `copies`
// itself with `sweep`; `copies` alone without.
std::vector<std::uint32_t> stepCounts(std::uint32_t copies, bool sweep);

// CPUs as a short list, ascending, runs joined: "0-3,8,10-11".
std::string cpuListText(std::vector<std::uint32_t> cpus);

}  // namespace tevu::rate
