// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "build_context.hpp"

#include <benchmark/benchmark.h>

#include "describe/build.hpp"
#include "describe/processor_name.hpp"
#include "platform/machine_state.hpp"

namespace tevu::bench {

void addBuildContext()
{
    benchmark::AddCustomContext("tevu_version", tevuVersion());
    benchmark::AddCustomContext("compiler", compilerDescription());
    benchmark::AddCustomContext("build_type", buildType());
    benchmark::AddCustomContext("build_flags", buildFlags());
    benchmark::AddCustomContext("ext80", ext80Backend());
    benchmark::AddCustomContext("cpu", processorName());
}

void addMachineStateContext()
{
    const MachineState state = recordMachineBefore();
    benchmark::AddCustomContext("machine_state_hypervisor",
                                state.hypervisor ? (*state.hypervisor ? "true" : "false")
                                                 : notReported);
    for (const auto& [name, text] : describeSnapshot(state.before, "machine_state_before_")) {
        benchmark::AddCustomContext(name, text);
    }
}

}  // namespace tevu::bench
