// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "clock_readings.hpp"

#include <cstdio>

#include "cycle_counters.hpp"
#include "platform/clock_probe.hpp"

namespace tevu::bench {

// Takes a clock reading at each end of a run and holds JSON output until the second exists. The
// reporter copies the context and runs as they arrive, and Finalize replays them through
// JSONReporter.
ClockReadings::ClockReadings() : before_{estimateClockMHz()}
{
    benchmark::AddCustomContext("clock_mhz_before", clockText(before_));
}

double ClockReadings::after()
{
    if (!after_) {
        after_ = estimateClockMHz();
        benchmark::AddCustomContext("clock_mhz_after", clockText(*after_));
    }
    return *after_;
}

void ClockReadings::warnIfMoved()
{
    if (clockMoved(before_, after())) {
        std::fprintf(stderr, "tevu-bench: warning: %s\n",
                     clockMovedWarning(before_, after()).c_str());
    }
}

bool ClosingJsonReporter::ReportContext(const Context& context)
{
    context_.emplace(context);
    // True lets the benchmarks go ahead although nothing is written yet.
    return true;
}

void ClosingJsonReporter::ReportRuns(const std::vector<Run>& runs)
{
    runs_.insert(runs_.end(), runs.begin(), runs.end());
}

void ClosingJsonReporter::Finalize()
{
    // Both calls add context keys, so they must come before ReportContext writes the context out.
    clock_.after();
    machine_.after();
    if (context_) {
        JSONReporter::ReportContext(*context_);
    }
    if (!runs_.empty()) {
        JSONReporter::ReportRuns(runs_);
    }
    JSONReporter::Finalize();
}

}  // namespace tevu::bench
