// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "kernel_description.hpp"

namespace tevu::bench {

namespace {

constexpr std::uint64_t listedArrayAccesses()
{
    std::uint64_t total = 0;
    for (const BatteryEntry& entry : batteryOrder) {
        if (entry.family != Family::alloc) {
            total += listedWork(entry);
        }
    }
    return total;
}

// The battery's reads (1400360000) and writes (1800360000), as the access
// check counts them under cachegrind.
static_assert(listedArrayAccesses() == std::uint64_t{1400360000} + 1800360000);

}  // namespace

std::string_view perSecondCounterName(Family family)
{
    return family == Family::alloc ? "pairs_per_second" : "accesses_per_second";
}

std::string_view perUnitCounterName(Family family)
{
    return family == Family::alloc ? "ns_per_pair" : "ns_per_access";
}

std::string_view workCounterName(Family family)
{
    return family == Family::alloc ? "pairs" : "accesses";
}

}  // namespace tevu::bench
