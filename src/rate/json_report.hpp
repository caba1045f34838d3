// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine_state.hpp"
#include "rate/figures.hpp"
#include "rate/run_context.hpp"
#include "rate/step.hpp"

namespace tevu::rate {

// What the report's context says of the run beyond the build: when it began,
// the machine, the scheduler that started it, the mask, the options and the
// machine's state before and after.
struct RunContext {
    std::string date;  // ISO 8601 local time with its offset from UTC
    std::string hostName;
    std::optional<SchedulerNode> scheduler;
    std::string cpu;
    std::vector<std::uint32_t> affinityMask;
    bool perCore = false;
    bool sweep = false;
    MachineState machineState;
};

struct StepReport {
    StepFigures figures;
    std::vector<CopyRecord> copies;
};

// The single copy's runs alone, in the order they ran, and their figures.
struct BaselineReport {
    std::vector<CopyRecord> runs;
    BaselineFigures figures;
};

// What a run measured, and why its figures may be off (empty when nothing
// says so).
struct RunReport {
    BaselineReport baseline;
    std::vector<StepReport> steps;
    std::vector<std::string> noiseReasons;
};

// The report in the JSON format of docs/tevu-rate.md, with its line end. A
// figure that is not finite is null, and a name's bytes that are not UTF-8
// are U+FFFD (rate/json_writer.hpp). Its `single` is the baseline's median
// run.
std::string jsonReport(const RunContext& context, const RunReport& run);

}  // namespace tevu::rate
