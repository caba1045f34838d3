// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rate/cpus.hpp"

namespace tevu {

// Reads Linux's list form of a CPU set ("0-3,8,10-11", a line end allowed
// after it) into ascending CPU numbers. False when the text is not one.
bool parseCpuList(std::string_view text, std::vector<std::uint32_t>& cpus);

// The cores of `cpus` as Linux's topology files in `cpuRoot` (normally
// /sys/devices/system/cpu) give them: each CPU's core is the lowest CPU of
// its cpuN/topology/thread_siblings_list. `known` is false, and each CPU a
// core of its own, when any CPU's file is missing or unreadable.
std::vector<MaskCpu> coresFromSysfs(const std::string& cpuRoot,
                                    const std::vector<std::uint32_t>& cpus, bool& known);

}  // namespace tevu
