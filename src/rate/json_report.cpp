// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/json_report.hpp"

#include "describe/build.hpp"
#include "describe/kernel_names.hpp"
#include "rate/json_writer.hpp"
#include "rate/machine_state_json.hpp"

namespace tevu::rate {

namespace {

// Turns a finished run into one JSON document by walking the report's structures from the outside
// in. jsonReport opens the outermost object and hands the nested parts to the helpers, which
// append to the same JsonWriter, so the order of the calls is the order of the members in the
// output. Each helper adds exactly one value and closes the levels it opened, so its caller must
// have just written a key or be inside an array. Step and baseline figures arrive already
// computed, while a copy's own figure and kernel times are taken from its readings on the way.
void writeWork(JsonWriter& json, const CopyWork& work)
{
    json.beginObject(Layout::oneLine);
    json.key("element_reads");
    json.integer(work.elementReads);
    json.key("element_writes");
    json.integer(work.elementWrites);
    json.key("read_bytes");
    json.integer(work.readBytes);
    json.key("written_bytes");
    json.integer(work.writtenBytes);
    json.key("heap_allocations");
    json.integer(work.heapAllocations);
    json.key("heap_releases");
    json.integer(work.heapReleases);
    json.key("requested_bytes");
    json.integer(work.requestedBytes);
    json.key("blocks_live");
    json.integer(work.blocksLive);
    json.endObject();
}

// A clock estimate in MHz, or "not reported" where the platform cannot tell.
void writeClock(JsonWriter& json, std::uint64_t kHz)
{
    // Zero becomes a string and not the number 0, so whoever reads the JSON must accept either
    // type here. An estimate of 2800000 kHz is written as 2800.0.
    if (kHz == 0) {
        json.string("not reported");
    } else {
        json.real(static_cast<double>(kHz) / 1000.0, 1);
    }
}

// Serves the runs of a step, the runs of the baseline and the single run alike, so a member added
// here appears in all three places.
void writeCopy(JsonWriter& json, const CopyRecord& record)
{
    const Readings& readings = record.readings;
    json.beginObject(Layout::lines);
    json.key("copy");
    json.integer(record.copy);
    json.key("cpu");
    json.integer(record.cpu);
    json.key("cpu_at_start");
    json.integer(readings.cpuAtStart);
    json.key("cpu_at_end");
    json.integer(readings.cpuAtEnd);
    json.key("start_us");
    json.integer(readings.stamps.front());
    json.key("end_us");
    json.integer(readings.stamps.back());
    json.key("figure_us");
    json.integer(figureOf(readings));
    json.key("kernel_us");
    json.beginArray(Layout::oneLine);
    // The times carry no names of their own; the names stand once, in battery order, in the
    // report's top-level "kernels" array.
    for (std::uint32_t index = 0; index < batteryLength; ++index) {
        json.integer(kernelTimeOf(readings, index));
    }
    json.endArray();
    json.key("clock_mhz_before");
    writeClock(json, readings.clockKHzBefore);
    json.key("clock_mhz_after");
    writeClock(json, readings.clockKHzAfter);
    json.key("cpu_time_us");
    json.integer(readings.cpuTimeUs);
    // Without counts the member is left out altogether and not written as null, so a reader has to
    // test for its presence.
    if (readings.work) {
        // Only the test build that counts the work has it (rate/copy_work.hpp).
        json.key("work");
        writeWork(json, *readings.work);
    }
    json.endObject();
}

// null when no scheduler started the run.
void writeScheduler(JsonWriter& json, const std::optional<SchedulerNode>& scheduler)
{
    // The caller has already written the "scheduler" key, so a value must follow even here:
    // returning without one would make the next key() throw.
    if (!scheduler) {
        json.null();
        return;
    }
    json.beginObject(Layout::oneLine);
    json.key("name");
    json.string(scheduler->name);
    json.key("node_name");
    json.string(scheduler->nodeName);
    // Under any other scheduler name the two ids are absent. Under this one they are present even
    // when unknown, holding the notReported string.
    if (scheduler->name == "slurm") {
        json.key("job_id");
        json.string(scheduler->jobId.value_or(notReported));
        json.key("step_id");
        json.string(scheduler->stepId.value_or(notReported));
    }
    json.endObject();
}

void writeContext(JsonWriter& json, const RunContext& context)
{
    json.beginObject(Layout::lines);
    json.key("date");
    json.string(context.date);
    json.key("host_name");
    json.string(context.hostName);
    json.key("scheduler");
    writeScheduler(json, context.scheduler);
    // The order of this table is the order of the members. The keys are literals and can be views,
    // while the values are owned strings that live until the loop has written them.
    const std::pair<std::string_view, std::string> strings[] = {
        {"cpu", context.cpu},
        {"tevu_version", tevuVersion()},
        {"compiler", compilerDescription()},
        {"build_type", buildType()},
        {"build_flags", buildFlags()},
        {"ext80", ext80Backend()},
    };
    for (const auto& [key, value] : strings) {
        json.key(key);
        json.string(value);
    }
    json.key("affinity_mask");
    json.beginArray(Layout::oneLine);
    for (const std::uint32_t cpu : context.affinityMask) {
        json.integer(cpu);
    }
    json.endArray();
    json.key("per_core");
    json.boolean(context.perCore);
    json.key("sweep");
    json.boolean(context.sweep);
    json.key("machine_state");
    // The mask goes along so that the steal figures cover the same CPUs as "affinity_mask", in the
    // same order.
    writeMachineState(json, context.machineState, context.affinityMask);
    json.endObject();
}

void writeStep(JsonWriter& json, const StepReport& step)
{
    json.beginObject(Layout::lines);
    json.key("copies");
    // This count comes from the figures and "runs" below from the records; nothing here compares
    // the two.
    json.integer(step.figures.copies);
    json.key("slowest_us");
    json.integer(step.figures.slowest);
    json.key("median_us");
    json.integer(step.figures.median);
    json.key("fastest_us");
    json.integer(step.figures.fastest);
    json.key("throughput");
    json.real(step.figures.throughput, 4);
    json.key("share_percent");
    json.real(step.figures.sharePercent, 2);
    json.key("spread_percent");
    json.real(step.figures.spreadPercent, 2);
    json.key("runs");
    json.beginArray(Layout::lines);
    for (const CopyRecord& copy : step.copies) {
        writeCopy(json, copy);
    }
    json.endArray();
    json.endObject();
}

void writeBaseline(JsonWriter& json, const BaselineReport& baseline)
{
    json.beginObject(Layout::lines);
    json.key("runs");
    json.beginArray(Layout::lines);
    for (const CopyRecord& run : baseline.runs) {
        writeCopy(json, run);
    }
    json.endArray();
    json.key("median_us");
    json.integer(baseline.figures.median);
    json.key("spread_percent");
    json.real(baseline.figures.spreadPercent, 2);
    json.endObject();
}

}  // namespace

std::string jsonReport(const RunContext& context, const RunReport& run)
{
    JsonWriter json;
    json.beginObject(Layout::lines);
    json.key("program");
    json.string("tevu-rate");
    json.key("format");
    json.integer(2);
    json.key("noisy");
    // Derived from the list itself, so the flag and "noise_reasons" cannot disagree.
    json.boolean(!run.noiseReasons.empty());
    json.key("noise_reasons");
    json.beginArray(Layout::lines);
    for (const std::string& reason : run.noiseReasons) {
        json.string(reason);
    }
    json.endArray();
    json.key("context");
    writeContext(json, context);
    json.key("kernels");
    json.beginArray(Layout::oneLine);
    std::uint32_t position = 0;
    for (const BatteryEntry& entry : batteryOrder) {
        // kernelName is given positions that count from 1, so the increment comes before the call.
        ++position;
        json.string(kernelName(position, entry));
    }
    json.endArray();
    json.key("baseline");
    writeBaseline(json, run.baseline);
    // With no baseline run there is no median run to pick, and at() would throw, so "single" is
    // then left out. Otherwise that run appears twice in the report: here and among the baseline's
    // runs.
    if (!run.baseline.runs.empty()) {
        json.key("single");
        writeCopy(json, run.baseline.runs.at(run.baseline.figures.medianRun));
    }
    json.key("steps");
    json.beginArray(Layout::lines);
    for (const StepReport& step : run.steps) {
        writeStep(json, step);
    }
    json.endArray();
    json.endObject();
    // text() throws while a level is still open, so a begin without its end in any of the helpers
    // surfaces here at the latest.
    return json.text();
}

}  // namespace tevu::rate
