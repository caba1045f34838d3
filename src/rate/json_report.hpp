// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rate/figures.hpp"
#include "rate/step.hpp"

namespace tevu::rate {

// What the report's context says of the run beyond the build: when it began,
// the machine, the mask and the options.
struct RunContext {
    std::string date;  // ISO 8601 local time with its offset from UTC
    std::string hostName;
    std::string cpu;
    std::vector<std::uint32_t> affinityMask;
    bool perCore = false;
    bool sweep = false;
};

struct StepReport {
    StepFigures figures;
    std::vector<CopyRecord> copies;
};

// The report in the JSON format of docs/tevu-rate.md, with its line end.
std::string jsonReport(const RunContext& context, const CopyRecord& single,
                       const std::vector<StepReport>& steps);

// `text` as a JSON string, quoted, with the characters JSON requires escaped.
std::string jsonString(std::string_view text);

}  // namespace tevu::rate
