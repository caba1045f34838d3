// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The clock before and after the benchmarks in the JSON context. Google
// Benchmark writes the context before the first benchmark, so a JSON report
// is held back until the end, when the clock after is known too.

#include <benchmark/benchmark.h>

#include "build_context.hpp"

#include <optional>
#include <vector>

namespace tevu::bench {

// The clock of the CPU tevu-bench runs on, estimated before the benchmarks
// and once after them.
class ClockReadings {
public:
    // Estimates the clock before and puts it in the context.
    ClockReadings();

    [[nodiscard]] double before() const { return before_; }

    // Estimates the clock after, the first time it is asked for, and puts it
    // in the context.
    double after();

    // Warns on standard error when the two differ by more than 3%.
    void warnIfMoved();

private:
    double before_;
    std::optional<double> after_;
};

// A JSON report whose context, runs and end are written when the run ends,
// with the clock and the machine's state after the benchmarks in it.
class ClosingJsonReporter final : public benchmark::JSONReporter {
public:
    ClosingJsonReporter(ClockReadings& clock, MachineStateContext& machine)
        : clock_{clock}, machine_{machine}
    {
    }

    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    ClockReadings& clock_;
    MachineStateContext& machine_;
    std::optional<Context> context_;
    std::vector<Run> runs_;
};

}  // namespace tevu::bench
