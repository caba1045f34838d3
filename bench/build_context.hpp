// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

namespace tevu::bench {

// Adds the build to the report's context: `tevu_version` (the project's
// version), `compiler` (name and version),
// `build_type`, `build_flags` (the compiler flags of this build) and `ext80`
// (`x87` or `software`, how the ext80 kernels compute), and `cpu`, the
// processor's model name as the system reports it.
void addBuildContext();

// Adds the machine's state as the benchmarks begin (platform/machine_state.hpp):
// `machine_state_hypervisor`, then `machine_state_before_` and each of
// load_average, runnable_tasks, steal_ticks, total_ticks, governor and
// boost; "not reported" where the platform cannot tell.
void addMachineStateContext();

}  // namespace tevu::bench
