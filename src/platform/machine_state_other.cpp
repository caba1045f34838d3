// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// Systems whose state tevu does not read (Windows, WASI): every field is
// "not reported", and no reason says the machine was busy.

#include "platform/machine_state.hpp"

namespace tevu {

bool machineStateReported() { return false; }

MachineSnapshot readMachineSnapshot(const std::string&) { return {}; }

std::optional<bool> readHypervisor(const std::string&) { return std::nullopt; }

}  // namespace tevu
