// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The machine's state around a run: what decides whether a figure measured
// on it can be trusted. One unit per system: machine_state_linux.cpp reads
// /proc and /sys under a root folder that tests replace with a fake one;
// machine_state_other.cpp (Windows, WASI) tells nothing. What a platform
// cannot tell is an empty optional or an empty list, written out as
// `notReported`.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tevu {

// The text a report gives for what the platform cannot tell.
constexpr const char* notReported = "not reported";

// One CPU's time since boot in the kernel's ticks, from its line of
// /proc/stat.
struct CpuTime {
    std::uint32_t cpu = 0;
    // Every field summed but guest and guest_nice, which user and nice
    // already hold.
    std::uint64_t total = 0;
    std::uint64_t steal = 0;
};

// The machine at one moment.
struct MachineSnapshot {
    std::optional<double> loadAverage;           // the one-minute figure of /proc/loadavg
    std::optional<std::uint32_t> runnableTasks;  // procs_running of /proc/stat, the reader included
    std::vector<CpuTime> cpuTimes;               // each online CPU, ascending
    // The cpufreq governors of the CPUs that have one, each name once,
    // ascending, separated by spaces ("performance", "ondemand powersave").
    std::optional<std::string> governor;
    // Whether the processor may run above its base clock: cpufreq/boost, or
    // intel_pstate's no_turbo turned around.
    std::optional<bool> boost;
};

// The state before and after a run.
struct MachineState {
    std::optional<bool> hypervisor;  // whether the system runs under one; read once
    MachineSnapshot before;
    MachineSnapshot after;
};

// Whether this system's unit reads anything at all.
bool machineStateReported();

// The folder the machine is read from: "/" for a real run; a test's folder
// holds proc/stat, proc/loadavg, proc/cpuinfo and sys/... files of its own.
MachineSnapshot readMachineSnapshot(const std::string& root = "/");
std::optional<bool> readHypervisor(const std::string& root = "/");

// A record begun before the run (the hypervisor and the snapshot before),
// completed after it.
MachineState recordMachineBefore(const std::string& root = "/");
void recordMachineAfter(MachineState& state, const std::string& root = "/");

// Steal time between before and after, as a percentage of the time of
// `cpus` (all CPUs when empty); nothing when the snapshots do not tell.
std::optional<double> stealPercent(const MachineState& state,
                                   const std::vector<std::uint32_t>& cpus);
// One CPU's steal percentage between before and after.
std::optional<double> stealPercentOf(const MachineState& state, std::uint32_t cpu);

// Why figures measured by copies on `cpus` may be off, one sentence each,
// without a full stop ("steal was 7.2% of the copies' CPU time"): other
// runnable work beyond what the CPUs beside the copies can hold, steal above
// stealLimitPercent, a governor or boost that changed during the run. Empty
// when nothing says the machine was busy, and on a system that tells nothing.
constexpr double stealLimitPercent = 3.0;
std::vector<std::string> busyReasons(const MachineState& state,
                                     const std::vector<std::uint32_t>& cpus);

// A snapshot as names and texts for a report of flat strings (tevu-bench's
// context), each name beginning with `prefix`: load_average,
// runnable_tasks, governor, boost, steal_ticks and total_ticks (summed over
// the CPUs), "not reported" where nothing is known.
std::vector<std::pair<std::string, std::string>> describeSnapshot(const MachineSnapshot& snapshot,
                                                                  const std::string& prefix);

}  // namespace tevu
