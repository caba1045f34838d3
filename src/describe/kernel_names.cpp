// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "describe/kernel_names.hpp"

namespace tevu {

std::string_view familyName(Family family)
{
    switch (family) {
    case Family::shift: return "shift";
    case Family::store: return "store";
    case Family::arith: return "arith";
    case Family::alloc: return "alloc";
    }
    // Reached only by a value that matches no enumerator. With no default label, the compiler can
    // warn when a new Family lacks its case.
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

std::string kernelName(std::uint32_t position, BatteryEntry entry)
{
    std::string name;
    // Tens digit, then units: 7 gives "07" and 22 gives "22". Only the last two digits are kept,
    // so 101 would come out as "01".
    name += static_cast<char>('0' + position / 10 % 10);
    name += static_cast<char>('0' + position % 10);
    name += '_';
    name += familyName(entry.family);
    name += '/';
    name += slotName(entry.slot);
    return name;
}

}  // namespace tevu
