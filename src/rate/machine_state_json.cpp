// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/machine_state_json.hpp"

namespace tevu::rate {

namespace {

// Writes the machine's state as JSON, putting a fixed string in place of each value the platform
// could not supply, so the set of members stays the same on every machine. writeMachineState opens
// the object, uses writeSnapshot for the states before and after the run, then adds the steal over
// all the given CPUs and for each one. The caller must have written the key first.
void writeNotReported(JsonWriter& json) { json.string(notReported); }

void writeSnapshot(JsonWriter& json, const MachineSnapshot& snapshot)
{
    json.beginObject(Layout::oneLine);
    json.key("load_average");
    snapshot.loadAverage ? json.real(*snapshot.loadAverage, 2) : writeNotReported(json);
    json.key("runnable_tasks");
    snapshot.runnableTasks ? json.integer(*snapshot.runnableTasks) : writeNotReported(json);
    json.key("governor");
    json.string(snapshot.governor.value_or(notReported));
    json.key("boost");
    // Tests whether the value is there, not what it is: a boost known to be off is written as
    // false.
    snapshot.boost ? json.boolean(*snapshot.boost) : writeNotReported(json);
    json.endObject();
}

}  // namespace

void writeMachineState(JsonWriter& json, const MachineState& state,
                       const std::vector<std::uint32_t>& cpus)
{
    json.beginObject(Layout::lines);
    json.key("hypervisor");
    state.hypervisor ? json.boolean(*state.hypervisor) : writeNotReported(json);
    json.key("before");
    writeSnapshot(json, state.before);
    json.key("after");
    writeSnapshot(json, state.after);
    json.key("steal_percent");
    // Computed over all the CPUs together, apart from the figures for each CPU below, so one may
    // be known where another is not.
    const std::optional<double> steal = stealPercent(state, cpus);
    steal ? json.real(*steal, 2) : writeNotReported(json);
    json.key("cpus");
    json.beginArray(Layout::lines);
    for (const std::uint32_t cpu : cpus) {
        json.beginObject(Layout::oneLine);
        json.key("cpu");
        json.integer(cpu);
        json.key("steal_percent");
        const std::optional<double> cpuSteal = stealPercentOf(state, cpu);
        cpuSteal ? json.real(*cpuSteal, 2) : writeNotReported(json);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

}  // namespace tevu::rate
