// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// What the snapshots say, on every system: the system's own unit reads them.

#include <algorithm>
#include <cstdio>

#include "platform/machine_state.hpp"

namespace tevu {

namespace {

// Turns two machine snapshots, taken before and after a run, into steal percentages, reasons to
// doubt the figures, and flat texts for a report. recordMachineBefore must come first and
// recordMachineAfter must complete the same state, since the comparisons subtract the first
// snapshot's counters from the second's. busyReasons gets its steal figure from stealPercent,
// which sums tick differences through ticksBetween. CPUs are looked up by binary search, so each
// snapshot's cpuTimes must be in ascending order; the pointer found points into that vector.
const CpuTime* findCpu(const std::vector<CpuTime>& times, std::uint32_t cpu)
{
    const auto found = std::lower_bound(
        times.begin(), times.end(), cpu,
        [](const CpuTime& time, std::uint32_t wanted) { return time.cpu < wanted; });
    return found != times.end() && found->cpu == cpu ? &*found : nullptr;
}

// The steal and total ticks of `cpus` between before and after; false when
// a CPU is missing from either snapshot or its counters went back (a CPU
// taken offline and back resets them).
bool ticksBetween(const MachineState& state, const std::vector<std::uint32_t>& cpus,
                  std::uint64_t& steal, std::uint64_t& total)
{
    steal = 0;
    total = 0;
    for (const std::uint32_t cpu : cpus) {
        const CpuTime* before = findCpu(state.before.cpuTimes, cpu);
        const CpuTime* after = findCpu(state.after.cpuTimes, cpu);
        // The counters are unsigned, so a difference taken after one went back would wrap to a
        // huge number. On false, the sums may hold the CPUs already added and must not be used.
        if (before == nullptr || after == nullptr || after->total < before->total ||
            after->steal < before->steal) {
            return false;
        }
        steal += after->steal - before->steal;
        total += after->total - before->total;
    }
    return !cpus.empty();
}

std::string oneDecimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string cpusCounted(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " CPU" : " CPUs");
}

// Work that must share the copies' CPUs: runnable tasks beyond the reader
// itself, more than the CPUs beside the copies can hold.
void addRunnableReason(const MachineSnapshot& snapshot, std::size_t beside, const char* when,
                       std::vector<std::string>& reasons)
{
    // A count of 0 leaves no reader to take off, and the unsigned subtraction below would wrap.
    if (!snapshot.runnableTasks || *snapshot.runnableTasks == 0) {
        return;
    }
    const std::size_t others = *snapshot.runnableTasks - 1;
    // With 8 CPUs online and 6 copies, beside is 2: 4 runnable tasks leave 3 others, which gives a
    // reason, while 3 leave 2, which still fit.
    if (others > beside) {
        reasons.push_back(std::to_string(others) + " other tasks were runnable " + when +
                          " the run, more than the " + cpusCounted(beside) + " beside the copies'");
    }
}

std::string boostText(bool boost) { return boost ? "on" : "off"; }

}  // namespace

// The percentage is the summed steal over the summed total, so each CPU weighs by its ticks. Steal
// going from 10 to 82 while total goes from 1000 to 2000 gives 72 of 1000, or 7.2.
std::optional<double> stealPercent(const MachineState& state,
                                   const std::vector<std::uint32_t>& cpus)
{
    std::vector<std::uint32_t> chosen = cpus;
    if (chosen.empty()) {
        // The list comes from the snapshot before: a CPU that appears later is left out, and one
        // that has gone makes the result empty.
        for (const CpuTime& time : state.before.cpuTimes) {
            chosen.push_back(time.cpu);
        }
    }
    std::uint64_t steal = 0;
    std::uint64_t total = 0;
    // Two snapshots within the same tick give a total of 0, which cannot be divided by.
    if (!ticksBetween(state, chosen, steal, total) || total == 0) {
        return std::nullopt;
    }
    return 100.0 * static_cast<double>(steal) / static_cast<double>(total);
}

std::optional<double> stealPercentOf(const MachineState& state, std::uint32_t cpu)
{
    return stealPercent(state, {cpu});
}

std::vector<std::string> busyReasons(const MachineState& state,
                                     const std::vector<std::uint32_t>& cpus)
{
    std::vector<std::string> reasons;
    const std::size_t online = state.before.cpuTimes.size();
    // Held at 0 when there are at least as many copies' CPUs as online ones, as the unsigned
    // difference would wrap.
    const std::size_t beside = online > cpus.size() ? online - cpus.size() : 0;
    if (online > 0) {
        addRunnableReason(state.before, beside, "before", reasons);
        // The load after the run holds the copies' own; only the load
        // before it is other work.
        if (state.before.loadAverage && *state.before.loadAverage > static_cast<double>(beside)) {
            reasons.push_back("the load average was " + oneDecimal(*state.before.loadAverage) +
                              " before the run, above the " + cpusCounted(beside) +
                              " beside the copies'");
        }
        addRunnableReason(state.after, beside, "after", reasons);
    }
    // An empty list would make stealPercent measure the whole machine, not the copies' CPUs.
    if (!cpus.empty()) {
        const std::optional<double> steal = stealPercent(state, cpus);
        if (steal && *steal > stealLimitPercent) {
            reasons.push_back("steal was " + oneDecimal(*steal) + "% of the copies' CPU time");
        }
    }
    // Both values must be known, so one that could not be read does not count as a change.
    if (state.before.governor && state.after.governor &&
        *state.before.governor != *state.after.governor) {
        reasons.push_back("the frequency governor changed from " + *state.before.governor + " to " +
                          *state.after.governor + " during the run");
    }
    if (state.before.boost && state.after.boost && *state.before.boost != *state.after.boost) {
        reasons.push_back("boost turned " + boostText(*state.after.boost) + " during the run");
    }
    return reasons;
}

MachineState recordMachineBefore(const std::string& root)
{
    MachineState state;
    state.hypervisor = readHypervisor(root);
    state.before = readMachineSnapshot(root);
    return state;
}

void recordMachineAfter(MachineState& state, const std::string& root)
{
    state.after = readMachineSnapshot(root);
}

// The tick sums are totals since boot, not the run's share; that takes the difference between two
// described snapshots.
std::vector<std::pair<std::string, std::string>> describeSnapshot(const MachineSnapshot& snapshot,
                                                                  const std::string& prefix)
{
    std::uint64_t steal = 0;
    std::uint64_t total = 0;
    for (const CpuTime& time : snapshot.cpuTimes) {
        steal += time.steal;
        total += time.total;
    }
    // Without CPU times the sums stay 0, which would read as a measured zero.
    const bool timed = !snapshot.cpuTimes.empty();
    char load[32];
    if (snapshot.loadAverage) {
        std::snprintf(load, sizeof load, "%.2f", *snapshot.loadAverage);
    }
    return {
        {prefix + "load_average", snapshot.loadAverage ? load : notReported},
        {prefix + "runnable_tasks",
         snapshot.runnableTasks ? std::to_string(*snapshot.runnableTasks) : notReported},
        {prefix + "steal_ticks", timed ? std::to_string(steal) : notReported},
        {prefix + "total_ticks", timed ? std::to_string(total) : notReported},
        {prefix + "governor", snapshot.governor.value_or(notReported)},
        {prefix + "boost", snapshot.boost ? boostText(*snapshot.boost) : notReported},
    };
}

}  // namespace tevu
