// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "kernel_benchmarks.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "cycle_counters.hpp"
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

// What the cycle counters need: the clock, and the floor of each kernel's
// step, found the first time the kernel runs.
class CycleContext {
public:
    CycleContext(double clockMHz, PrimitiveCosts& primitives)
        : clockMHz_{clockMHz}, primitives_{primitives}
    {
    }

    [[nodiscard]] double clockMHz() const { return clockMHz_; }

    StepFloor floor(std::uint32_t position, BatteryEntry entry)
    {
        const auto found = floors_.find(position);
        if (found != floors_.end()) {
            return found->second;
        }
        return floors_.emplace(position, stepFloor(entry, primitives_)).first->second;
    }

private:
    double clockMHz_;
    PrimitiveCosts& primitives_;
    std::map<std::uint32_t, StepFloor> floors_;
};

// The cycle counters come from the same time as the others: the time of one
// run, at the clock measured before the benchmarks. Beside the floor, its two
// parts: the chain's latency and the busiest unit's cycles.
void reportCycles(benchmark::State& state, BatteryEntry entry, double elapsedSeconds,
                  double clockMHz, StepFloor floor)
{
    const auto steps = static_cast<double>(stepsPerRun(entry));
    const double secondsPerRun = elapsedSeconds / static_cast<double>(state.iterations());
    state.counters["steps"] = benchmark::Counter(steps);
    state.counters["cycles_per_step"] =
        benchmark::Counter(cyclesPerStep(secondsPerRun, steps, clockMHz));
    state.counters["floor_cycles_per_step"] = benchmark::Counter(floorCycles(floor));
    state.counters["chain_cycles_per_step"] = benchmark::Counter(floor.chain);
    state.counters["unit_cycles_per_step"] = benchmark::Counter(floor.busiest);
}

void runKernelBenchmark(benchmark::State& state, std::uint32_t position, BatteryEntry entry,
                        CycleContext& cycles)
{
    // The probes behind the floor run before the timed loop.
    const bool knowsClock = cycles.clockMHz() > 0;
    const StepFloor floor = knowsClock ? cycles.floor(position, entry) : StepFloor{0.0, 0.0};
    const auto start = std::chrono::steady_clock::now();
    // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): Google Benchmark's loop variable.
    for (auto _ : state) {
        runKernel(entry);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    reportListedWork(state, entry, elapsed.count());
    if (knowsClock) {
        reportCycles(state, entry, elapsed.count(), cycles.clockMHz(), floor);
    }
}

}  // namespace

void registerBatteryBenchmarks(double clockMHz, PrimitiveCosts& primitives)
{
    // One context for the whole run, as long-lived as the primitives.
    static CycleContext cycles{clockMHz, primitives};
    std::uint32_t position = 0;
    for (const BatteryEntry& entry : batteryOrder) {
        ++position;
        const std::string name = kernelName(position, entry);
        const auto run = [position, entry](benchmark::State& state) {
            runKernelBenchmark(state, position, entry, cycles);
        };
        benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMillisecond);
    }
}

}  // namespace tevu::bench
