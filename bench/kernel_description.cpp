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

std::string_view familyName(Family family)
{
    switch (family) {
    case Family::shift: return "shift";
    case Family::store: return "store";
    case Family::arith: return "arith";
    case Family::alloc: return "alloc";
    }
    return "unknown";
}

std::string_view slotName(Slot slot)
{
    switch (slot) {
    case Slot::int16: return "int16";
    case Slot::int32: return "int32";
    case Slot::long32: return "long32";
    case Slot::int64: return "int64";
    case Slot::float32: return "float32";
    case Slot::float64: return "float64";
    case Slot::ext80: return "ext80";
    }
    return "unknown";
}

std::string benchmarkName(std::uint32_t position, BatteryEntry entry)
{
    std::string name;
    name += static_cast<char>('0' + position / 10 % 10);
    name += static_cast<char>('0' + position % 10);
    name += '_';
    name += familyName(entry.family);
    name += '/';
    name += slotName(entry.slot);
    return name;
}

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
