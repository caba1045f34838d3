// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kernels/battery.hpp"

namespace tevu {

std::string_view familyName(Family family);
std::string_view slotName(Slot slot);

// The name of battery position `position` (1-based): the position in two
// digits, the family and the slot, as in "01_shift/int16". tevu-bench names
// its benchmarks so, and tevu-rate's report its kernels.
std::string kernelName(std::uint32_t position, BatteryEntry entry);

}  // namespace tevu
