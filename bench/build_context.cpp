// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "build_context.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>

#include "describe/build.hpp"
#include "describe/processor_name.hpp"
#include "platform/machine_state.hpp"

namespace tevu::bench {

// Puts text pairs into Google Benchmark's global context in stages: the build, the machine's state
// at construction, and its state after the runs. The constructor fills state_ with the first
// snapshot and after() completes the same object, so the steal percentage can span both.
void addBuildContext()
{
    benchmark::AddCustomContext("tevu_version", tevuVersion());
    benchmark::AddCustomContext("compiler", compilerDescription());
    benchmark::AddCustomContext("build_type", buildType());
    benchmark::AddCustomContext("build_flags", buildFlags());
    benchmark::AddCustomContext("ext80", ext80Backend());
    benchmark::AddCustomContext("cpu", processorName());
}

MachineStateContext::MachineStateContext() : state_{recordMachineBefore()}
{
    // An empty optional gives the not-reported text, which keeps unknown apart from a known false.
    benchmark::AddCustomContext("machine_state_hypervisor",
                                state_.hypervisor ? (*state_.hypervisor ? "true" : "false")
                                                  : notReported);
    for (const auto& [name, text] : describeSnapshot(state_.before, "machine_state_before_")) {
        benchmark::AddCustomContext(name, text);
    }
}

void MachineStateContext::after()
{
    // A second call would take another snapshot and add the same context keys again.
    if (after_) {
        return;
    }
    after_ = true;
    recordMachineAfter(state_);
    for (const auto& [name, text] : describeSnapshot(state_.after, "machine_state_after_")) {
        benchmark::AddCustomContext(name, text);
    }
    const std::optional<double> steal = stealPercent(state_, {});
    // This text stands when no percentage can be had.
    char text[32] = "not reported";
    if (steal) {
        std::snprintf(text, sizeof text, "%.1f", *steal);
    }
    benchmark::AddCustomContext("machine_state_steal_percent", text);
}

}  // namespace tevu::bench
