// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "kernel_benchmarks.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "describe/kernel_names.hpp"
#include "kernel_description.hpp"
#include "kernels/battery.hpp"

namespace tevu::bench {

namespace {

// Both counters come from the wall-clock time of the timed loop, the time the
// "Time" column shows, so ns per access (or pair) is that column divided by
// the listed work. The library's rate counters would divide by CPU time
// instead, and asking it for real time would rename every benchmark
// ".../real_time".
void reportListedWork(benchmark::State& state, BatteryEntry entry, double elapsedSeconds)
{
    const double work =
        static_cast<double>(listedWork(entry)) * static_cast<double>(state.iterations());
    state.counters[std::string{perSecondCounterName(entry.family)}] =
        benchmark::Counter(work / elapsedSeconds);
    state.counters[std::string{perUnitCounterName(entry.family)}] =
        benchmark::Counter(elapsedSeconds * 1e9 / work);
    state.counters[std::string{workCounterName(entry.family)}] =
        benchmark::Counter(static_cast<double>(listedWork(entry)));
}

void runKernelBenchmark(benchmark::State& state, BatteryEntry entry)
{
    const auto start = std::chrono::steady_clock::now();
    // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): Google Benchmark's loop variable.
    for (auto _ : state) {
        runKernel(entry);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    reportListedWork(state, entry, elapsed.count());
}

}  // namespace

void registerBatteryBenchmarks()
{
    std::uint32_t position = 0;
    for (const BatteryEntry& entry : batteryOrder) {
        ++position;
        const std::string name = kernelName(position, entry);
        benchmark::RegisterBenchmark(name.c_str(), runKernelBenchmark, entry)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace tevu::bench
