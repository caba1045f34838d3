// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine_state.hpp"
#include "rate/json_writer.hpp"

namespace tevu::rate {

// The machine's state as the report's context holds it: the hypervisor,
// the snapshots before and after (load average, runnable tasks, governor,
// boost), and the steal of each of `cpus` over the run. What the platform
// cannot tell is the string "not reported".
void writeMachineState(JsonWriter& json, const MachineState& state,
                       const std::vector<std::uint32_t>& cpus);

}  // namespace tevu::rate
