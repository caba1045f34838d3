// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/json_report.hpp"

#include <cstdio>

#include "describe/build.hpp"
#include "describe/kernel_names.hpp"
#include "rate/report.hpp"

namespace tevu::rate {

namespace {

// Adds one item to a JSON list's items, after a comma where one is there.
void appendItem(std::string& items, const std::string& item)
{
    // An empty `items` means the first item; the numbers and quoted names added in this file are
    // never empty, so the test holds.
    if (!items.empty()) {
        items += ", ";
    }
    items += item;
}

// `value` goes in as it stands, so it must already be JSON: a number, true or false, a list in
// brackets, an object, or text that went through jsonString().
std::string field(std::string_view key, std::string_view value)
{
    return jsonString(key) + ": " + std::string{value};
}

// The opening brace carries no indent, since the caller has already written what precedes it;
// `indent` is that of the closing brace, and the fields stand two blanks deeper.
std::string copyObject(const CopyRecord& record, const std::string& indent)
{
    const Readings& readings = record.readings;
    std::string kernels;
    for (std::uint32_t index = 0; index < batteryLength; ++index) {
        appendItem(kernels, std::to_string(kernelTimeOf(readings, index)));
    }
    const std::string inner = indent + "  ";
    std::string text = "{\n";
    text += inner + field("copy", std::to_string(record.copy)) + ",\n";
    text += inner + field("cpu", std::to_string(record.cpu)) + ",\n";
    text += inner + field("cpu_at_start", std::to_string(readings.cpuAtStart)) + ",\n";
    text += inner + field("cpu_at_end", std::to_string(readings.cpuAtEnd)) + ",\n";
    text += inner + field("start_us", std::to_string(readings.stamps.front())) + ",\n";
    text += inner + field("end_us", std::to_string(readings.stamps.back())) + ",\n";
    text += inner + field("figure_us", std::to_string(figureOf(readings))) + ",\n";
    // No comma yet: this is the last field unless the work follows, which brings its own comma in
    // front.
    text += inner + field("kernel_us", "[" + kernels + "]");
    if (readings.work) {
        // Only the test build that counts the work has it (rate/copy_work.hpp).
        const CopyWork& work = *readings.work;
        text += ",\n" + inner + jsonString("work") + ": {" +
                field("element_reads", std::to_string(work.elementReads)) + ", " +
                field("element_writes", std::to_string(work.elementWrites)) + ", " +
                field("read_bytes", std::to_string(work.readBytes)) + ", " +
                field("written_bytes", std::to_string(work.writtenBytes)) + ", " +
                field("heap_allocations", std::to_string(work.heapAllocations)) + ", " +
                field("heap_releases", std::to_string(work.heapReleases)) + ", " +
                field("requested_bytes", std::to_string(work.requestedBytes)) + ", " +
                field("blocks_live", std::to_string(work.blocksLive)) + "}";
    }
    text += "\n" + indent + "}";
    return text;
}

}  // namespace

std::string jsonString(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        // Where char is signed, a byte from 0x80 up would be negative and pass for a control
        // character; as unsigned it goes through unchanged, so UTF-8 text survives.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(byte));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string jsonReport(const RunContext& context, const CopyRecord& single,
                       const std::vector<StepReport>& steps)
{
    std::string mask;
    for (const std::uint32_t cpu : context.affinityMask) {
        appendItem(mask, std::to_string(cpu));
    }
    std::string kernels;
    // kernelName() gets positions counted from 1. The names stand in battery order, as the times
    // in each copy's "kernel_us" do, so a reader can match the two lists by place.
    std::uint32_t position = 0;
    for (const BatteryEntry& entry : batteryOrder) {
        ++position;
        appendItem(kernels, jsonString(kernelName(position, entry)));
    }

    std::string text = "{\n";
    text += "  " + field("program", jsonString("tevu-rate")) + ",\n";
    text += "  " + field("format", "1") + ",\n";
    text += "  \"context\": {\n";
    // The pairs own their strings, so the values live through the loop. All of them are text and
    // are quoted there; the list and the booleans, which must not be quoted, follow separately.
    const std::pair<std::string_view, std::string> strings[] = {
        {"date", context.date},
        {"host_name", context.hostName},
        {"cpu", context.cpu},
        {"tevu_version", tevuVersion()},
        {"compiler", compilerDescription()},
        {"build_type", buildType()},
        {"build_flags", buildFlags()},
        {"ext80", ext80Backend()},
    };
    for (const auto& [key, value] : strings) {
        text += "    " + field(key, jsonString(value)) + ",\n";
    }
    text += "    " + field("affinity_mask", "[" + mask + "]") + ",\n";
    text += "    " + field("per_core", context.perCore ? "true" : "false") + ",\n";
    // The last field of the context, hence no comma; a field added after it needs one here.
    text += "    " + field("sweep", context.sweep ? "true" : "false") + "\n";
    text += "  },\n";
    text += "  " + field("kernels", "[" + kernels + "]") + ",\n";
    text += "  " + field("single", copyObject(single, "  ")) + ",\n";
    text += "  \"steps\": [";
    for (std::size_t index = 0; index < steps.size(); ++index) {
        const StepReport& step = steps[index];
        // The separator goes before each step, so none trails after the last, which JSON forbids;
        // with no steps the list is just a line break between its brackets.
        text += index == 0 ? "\n" : ",\n";
        text += "    {\n";
        text += "      " + field("copies", std::to_string(step.figures.copies)) + ",\n";
        text += "      " + field("slowest_us", std::to_string(step.figures.slowest)) + ",\n";
        text += "      " + field("median_us", std::to_string(step.figures.median)) + ",\n";
        text += "      " + field("fastest_us", std::to_string(step.figures.fastest)) + ",\n";
        text += "      " + field("throughput", fixed(step.figures.throughput, 4)) + ",\n";
        text += "      " + field("share_percent", fixed(step.figures.sharePercent, 2)) + ",\n";
        text += "      \"runs\": [";
        for (std::size_t copy = 0; copy < step.copies.size(); ++copy) {
            // Without the parentheses the + would bind to the second string alone, and the first
            // copy would lose its object.
            text += (copy == 0 ? "\n        " : ",\n        ") +
                    copyObject(step.copies[copy], "        ");
        }
        text += "\n      ]\n    }";
    }
    text += "\n  ]\n}\n";
    return text;
}

}  // namespace tevu::rate
