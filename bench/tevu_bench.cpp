// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// tevu-bench: the battery's 22 kernels, one benchmark each, in battery order,
// built from the same kernel code as tevu. Takes Google Benchmark's flags.

#include <benchmark/benchmark.h>

#include <string_view>

#include "build_context.hpp"
#include "clock_readings.hpp"
#include "kernel_benchmarks.hpp"
#include "platform/fp_env.hpp"
#include "primitive_probes.hpp"

namespace {

// The value of Google Benchmark's flag `name` on the command line, as the
// library reads it (-name=value or --name=value, the last one counting), or
// `absent`. Read before the library takes its flags off the command line.
std::string_view flagValue(int argc, char** argv, std::string_view name, std::string_view absent)
{
    std::string_view value = absent;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        argument.remove_prefix(argument.starts_with("--") ? 2 : argument.starts_with("-") ? 1 : 0);
        if (argument.starts_with(name) && argument.substr(name.size()).starts_with("=")) {
            value = argument.substr(name.size() + 1);
        } else if (argument == name) {
            value = "true";
        }
    }
    return value;
}

bool isTrue(std::string_view value)
{
    return value == "true" || value == "1" || value == "yes" || value == "t" || value == "y";
}

}  // namespace

int main(int argc, char** argv)
{
    tevu::setupFloatingPoint();

    // The JSON reports are written by tevu-bench's own reporter, which holds
    // them back until the clock after the benchmarks is known; every other
    // form is the library's.
    const bool listOnly = isTrue(flagValue(argc, argv, "benchmark_list_tests", "false"));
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

    tevu::bench::ClockReadings clock;
    tevu::bench::MeasuredPrimitives primitives{clock.before()};
    tevu::bench::registerBatteryBenchmarks(clock.before(), primitives);
    tevu::bench::ClosingJsonReporter displayReporter{clock};
    tevu::bench::ClosingJsonReporter fileReporter{clock};
    benchmark::RunSpecifiedBenchmarks(jsonDisplay ? &displayReporter : nullptr,
                                      jsonFile ? &fileReporter : nullptr);
    clock.warnIfMoved();
    benchmark::Shutdown();
    return 0;
}
