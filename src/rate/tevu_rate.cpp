// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// tevu-rate: runs copies of tevu's battery at the same time, each a process
// of its own pinned to a CPU of its own, after one copy alone, and reports
// how the machine scales.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "describe/build.hpp"
#include "describe/processor_name.hpp"
#include "platform/fp_env.hpp"
#include "platform/machine_state.hpp"
#include "platform/output.hpp"
#include "rate/copies.hpp"
#include "rate/copy.hpp"
#include "rate/cpu_order.hpp"
#include "rate/cpus.hpp"
#include "rate/figures.hpp"
#include "rate/json_report.hpp"
#include "rate/noise.hpp"
#include "rate/options.hpp"
#include "rate/report.hpp"
#include "rate/report_file.hpp"
#include "rate/run_context.hpp"
#include "rate/step.hpp"
#include "rate/system_root.hpp"

namespace {

using namespace tevu;
using namespace tevu::rate;

// A bad command line: its one line, the usage hint, status 2.
int badUsage(const std::string& message)
{
    std::fprintf(stderr, "tevu-rate: %s\n%s\n", message.c_str(), usageHint);
    return 2;
}

int failure(const std::string& message)
{
    std::fprintf(stderr, "tevu-rate: %s\n", message.c_str());
    return 1;
}

// A step that did not run to its end ends tevu-rate: with its signal, or
// with status 1.
int stepFailure(const StepResult& step)
{
    std::fprintf(stderr, "tevu-rate: %s\n", step.failure.c_str());
    if (step.signal != 0) {
        endBySignal(step.signal);
    }
    return 1;
}

// Where the text report goes: standard output, unless the JSON report goes
// there (--json -).
std::FILE* textOutput = stdout;

void write(const std::string& text) { std::fputs(text.c_str(), textOutput); }

std::vector<std::uint64_t> figuresOf(const std::vector<CopyRecord>& copies)
{
    std::vector<std::uint64_t> figures;
    figures.reserve(copies.size());
    for (const CopyRecord& copy : copies) {
        figures.push_back(figureOf(copy.readings));
    }
    return figures;
}

// What a run needs before its first copy starts: the copies' CPUs in the
// order they take them, the report's context (the machine's state before
// the run in it) and whether a JSON report is written, to a path checked.
struct Plan {
    std::vector<std::uint32_t> cpus;
    RunContext context;
    bool json = false;
};

// Reads the machine for the options. 0 when the run can go ahead, else the
// exit status, after the message.
int makePlan(const Options& options, Plan& plan)
{
    AffinityMask mask;
    std::string error;
    if (!readAffinityMask(mask, error)) {
        return failure("cannot read the process's affinity mask: " + error);
    }
    if (mask.cpus.empty()) {
        return failure("the process's affinity mask holds no CPU");
    }
    if (options.perCore && !mask.topologyKnown) {
        return failure("--per-core needs to know which CPUs share a core, and the system does "
                       "not say");
    }
    std::vector<std::uint32_t> order =
        options.perCore ? firstCpuOfEachCore(mask.cpus) : copyOrder(mask.cpus);
    const std::uint64_t copies = options.copies.value_or(order.size());
    if (copies > order.size()) {
        const std::string held =
            options.perCore ? "the affinity mask's " + std::to_string(mask.cpus.size()) +
                                  " CPUs are on " + std::to_string(order.size()) + " physical cores"
                            : "the affinity mask holds " + std::to_string(order.size()) + " CPUs";
        return badUsage("cannot run " + options.copiesText + " copies" +
                        (options.perCore ? " with --per-core" : "") + ": " + held);
    }
    order.resize(copies);
    plan.cpus = order;
    // Checked before any copy runs, so that a report that cannot be written
    // costs no run; written whole at the end (rate/report_file.hpp).
    if (options.jsonPath) {
        std::string cause;
        if (!checkReportPath(*options.jsonPath, cause)) {
            return failure("cannot write the JSON report to '" + *options.jsonPath + "': " + cause);
        }
        plan.json = true;
        if (*options.jsonPath == standardOutputPath) {
            textOutput = stderr;
        }
    }
    plan.context.date = isoLocalTime(std::time(nullptr));
    plan.context.hostName = hostName();
    plan.context.scheduler =
        schedulerFromEnvironment([](const char* name) -> const char* { return std::getenv(name); });
    plan.context.cpu = processorName();
    for (const MaskCpu& entry : mask.cpus) {
        plan.context.affinityMask.push_back(entry.cpu);
    }
    plan.context.perCore = options.perCore;
    plan.context.sweep = options.sweep;
    plan.context.machineState = recordMachineBefore(systemRoot());
    return 0;
}

// The report's context once the last step has ended: with the machine's
// state after the run.
RunContext contextAfterRun(const Plan& plan)
{
    RunContext context = plan.context;
    recordMachineAfter(context.machineState, systemRoot());
    return context;
}

// Writes the JSON report whole, or leaves the file as it was; the exit
// status.
int writeJson(const std::string& path, const std::string& report)
{
    std::string cause;
    if (writeReportFile(path, report, cause)) {
        return 0;
    }
    if (path == standardOutputPath) {
        return failure("cannot write the JSON report to standard output: " + cause);
    }
    return failure("cannot write the JSON report to '" + path + "': " + cause);
}

// The single copy's runs alone on the first CPU, in the order they ran; the
// step that fails ends them.
StepResult runBaseline(std::uint32_t cpu, std::size_t runs)
{
    StepResult baseline;
    for (std::size_t run = 0; run < runs; ++run) {
        StepResult single = runStep({cpu}, true);
        if (!single.failure.empty()) {
            return single;
        }
        baseline.copies.push_back(single.copies.front());
    }
    return baseline;
}

// The step's line, then a line for each copy slower than its siblings.
void writeStep(const std::vector<std::uint32_t>& cpus, const StepReport& step,
               const BaselineFigures& baseline)
{
    const std::vector<std::uint64_t> figures = figuresOf(step.copies);
    write(stepLine(cpus, step.figures, step.copies.at(slowestCopy(figures)).cpu));
    for (const std::size_t slow :
         slowCopies(figures, step.figures.median, baseline.spreadPercent)) {
        write(slowCopyLine(step.copies[slow].cpu, ratioTo(figures[slow], step.figures.median)));
    }
}

// The machine's busy reasons and every copy's clocks and CPU time, beside
// the figures.
std::vector<std::string> noiseOf(const MachineState& machine,
                                 const std::vector<std::uint32_t>& cpus, const RunReport& report)
{
    NoiseEvidence evidence;
    evidence.busyReasons = busyReasons(machine, cpus);
    evidence.baselineSpreadPercent = report.baseline.figures.spreadPercent;
    const auto addCopies = [&](const std::vector<CopyRecord>& copies) {
        for (const CopyRecord& copy : copies) {
            evidence.copies.push_back({copy.cpu, copy.readings.clockKHzBefore,
                                       copy.readings.clockKHzAfter, figureOf(copy.readings),
                                       copy.readings.cpuTimeUs});
        }
    };
    addCopies(report.baseline.runs);
    for (const StepReport& step : report.steps) {
        evidence.steps.push_back(step.figures);
        if (step.figures.copies > 1) {
            addCopies(step.copies);
        }
    }
    return noiseReasons(evidence);
}

// The single copy's runs, then each step, each line as it ends; then, when
// the figures may be off, one line on standard error that says why.
int run(const Options& options, const Plan& plan)
{
    const std::vector<std::uint32_t>& chosen = plan.cpus;
    setupFloatingPoint();
    write(bannerLine(chosen, options.sweep));

    const std::vector<std::uint32_t> counts =
        stepCounts(static_cast<std::uint32_t>(chosen.size()), options.sweep);
    const std::size_t baselineRuns = baselineRunsFor(static_cast<std::size_t>(std::count_if(
        counts.begin(), counts.end(), [](std::uint32_t count) { return count > 1; })));
    const StepResult baseline = runBaseline(chosen.front(), baselineRuns);
    if (!baseline.failure.empty()) {
        return stepFailure(baseline);
    }
    RunReport report;
    report.baseline = {baseline.copies, baselineFigures(figuresOf(baseline.copies))};
    const BaselineFigures& figures = report.baseline.figures;
    const CopyRecord& single = baseline.copies.at(figures.medianRun);
    write(baselineLine(single.cpu, baselineRuns, figures));

    for (const std::uint32_t count : counts) {
        const std::vector<std::uint32_t> cpus(chosen.begin(), chosen.begin() + count);
        // A step of one copy is the single copy's median run itself.
        const StepResult step = count == 1 ? StepResult{{single}, {}, 0} : runStep(cpus, false);
        if (!step.failure.empty()) {
            return stepFailure(step);
        }
        report.steps.push_back({stepFigures(figures.median, figuresOf(step.copies)), step.copies});
        writeStep(cpus, report.steps.back(), figures);
    }
    if (caughtSignal() != 0) {
        return stepFailure({{}, "ended by " + signalName(caughtSignal()), caughtSignal()});
    }
    const RunContext context = contextAfterRun(plan);
    report.noiseReasons = noiseOf(context.machineState, chosen, report);

    int status = finishOutput();
    if (!report.noiseReasons.empty()) {
        std::fputs(noisyLine(report.noiseReasons).c_str(), stderr);
    }
    if (plan.json) {
        const int written = writeJson(*options.jsonPath, jsonReport(context, report));
        status = status != 0 ? status : written;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    // A copy's messages carry the name too, which tevu-rate takes off again.
    setProgramName("tevu-rate");
    int copyStatus = 0;
    if (runAsCopy(argc, argv, runCopy, copyStatus)) {
        return copyStatus;
    }

    const ParsedOptions parsed = parseOptions(std::vector<std::string_view>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        return badUsage(parsed.error);
    }
    const Options& options = parsed.options;
    if (options.help) {
        write(usageText());
        return finishOutput();
    }
    if (options.version) {
        write(std::string{"tevu-rate "} + tevuVersion() + "\n");
        return finishOutput();
    }
    Plan plan;
    const int refused = makePlan(options, plan);
    return refused != 0 ? refused : run(options, plan);
}
