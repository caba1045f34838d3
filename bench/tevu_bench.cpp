// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// tevu-bench: the battery's 22 kernels, one benchmark each, in battery order,
// built from the same kernel code as tevu. Takes Google Benchmark's flags.

#include <benchmark/benchmark.h>

#include "build_context.hpp"
#include "kernel_benchmarks.hpp"
#include "platform/fp_env.hpp"

int main(int argc, char** argv)
{
    tevu::setupFloatingPoint();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    tevu::bench::addBuildContext();
    tevu::bench::addMachineStateContext();
    tevu::bench::registerBatteryBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
