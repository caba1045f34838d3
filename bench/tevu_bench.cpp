// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// tevu-bench: the battery's 22 kernels, one benchmark each, in battery order,
// built from the same kernel code as tevu. Takes Google Benchmark's flags.

#include <benchmark/benchmark.h>

#include "benchmark_flags.hpp"
#include "build_context.hpp"
#include "clock_readings.hpp"
#include "kernel_benchmarks.hpp"
#include "platform/fp_env.hpp"
#include "primitive_probes.hpp"

int main(int argc, char** argv)
{
    tevu::setupFloatingPoint();

    // The JSON reports are written by tevu-bench's own reporter, which holds
    // them back until the clock after the benchmarks is known; every other
    // form is the library's.
    using tevu::bench::flagValue;
    const bool listOnly = tevu::bench::listsOnly(argc, argv);
    const bool jsonDisplay = flagValue(argc, argv, "benchmark_format", "console") == "json";
    const bool jsonFile = !flagValue(argc, argv, "benchmark_out", "").empty() &&
                          flagValue(argc, argv, "benchmark_out_format", "json") == "json";

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    tevu::bench::addBuildContext();
    if (listOnly) {
        // A list runs nothing, so nothing is in cycles.
        tevu::bench::MeasuredPrimitives unused{0.0};
        tevu::bench::registerBatteryBenchmarks(0.0, unused);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }

    tevu::bench::MachineStateContext machine;
    tevu::bench::ClockReadings clock;
    tevu::bench::MeasuredPrimitives primitives{clock.before()};
    tevu::bench::registerBatteryBenchmarks(clock.before(), primitives);
    tevu::bench::ClosingJsonReporter displayReporter{clock, machine};
    tevu::bench::ClosingJsonReporter fileReporter{clock, machine};
    benchmark::RunSpecifiedBenchmarks(jsonDisplay ? &displayReporter : nullptr,
                                      jsonFile ? &fileReporter : nullptr);
    clock.warnIfMoved();
    benchmark::Shutdown();
    return 0;
}
