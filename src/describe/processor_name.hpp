// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tevu {

// The processor's model name as the system reports it, or "not reported"
// where the system gives none.
std::string processorName();

// The model name in the text of a Linux /proc/cpuinfo, or an empty string.
// The field that carries it depends on the processor: "model name" on x86 and
// 32-bit Arm, "cpu" on POWER, "uarch" on RISC-V; 64-bit Arm gives only its
// implementer and part numbers, which stand in for it, and IBM Z only its
// vendor ("IBM/S390").
std::string processorNameFromCpuinfo(std::string_view cpuinfo);

}  // namespace tevu
