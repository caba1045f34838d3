// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include "platform/machine_state.hpp"

namespace tevu::bench {

// Adds the build to the report's context: `tevu_version` (the project's
// version), `compiler` (name and version),
// `build_type`, `build_flags` (the compiler flags of this build) and `ext80`
// (`x87` or `software`, how the ext80 kernels compute), and `cpu`, the
// processor's model name as the system reports it.
void addBuildContext();

// The machine's state around the benchmarks (platform/machine_state.hpp) in
// the report's context: made as they begin, it adds `machine_state_hypervisor`
// and `machine_state_before_` with each of load_average, runnable_tasks,
// steal_ticks, total_ticks, governor and boost; after() adds the same with
// `machine_state_after_`, and `machine_state_steal_percent` over every CPU.
// "not reported" where the platform cannot tell.
class MachineStateContext {
public:
    MachineStateContext();

    // Records the state after the benchmarks, the first time it is called.
    void after();

private:
    MachineState state_;
    bool after_ = false;
};

}  // namespace tevu::bench
