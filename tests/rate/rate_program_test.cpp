// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// tevu-rate end to end, started as a user starts it (under the target's
// emulator, or wine). The copy machinery is shown with tevu_rate_standin,
// whose battery is a short stand-in (standin_kernel.cpp), on masks of at
// most four CPUs from the low end of this process's own: the copies ran at
// once, each on its own CPU as it read it itself, as many as asked, and
// every fault ends the run with its message, leaving no copy behind. The
// real battery runs under tevu-rate itself, and under tevu_rate_counted,
// whose every copy counts its accesses and heap calls.
//
// No check compares two timings: the stand-in's kernels sleep, so that the
// copies' intervals are long beside any delay in starting them, and every
// wait for a copy has a generous deadline.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "copies_left.hpp"
#include "program/run_tevu.hpp"
#include "rate/cpu_order.hpp"
#include "rate/figures.hpp"
#include "rate_programs_under_test.hpp"
#include "support/scratch_folder.hpp"

namespace {

using namespace tevu::program;
using namespace tevu::testing;
using std::chrono::duration_cast;
using std::chrono::microseconds;
using Json = nlohmann::json;

#if defined(TEVU_UNDER_EMULATOR) && !defined(_WIN32)
constexpr bool underQemu = true;
#else
constexpr bool underQemu = false;
#endif

constexpr const char* hint = "Try 'tevu-rate --help' for more information.";

// Up to `most` CPUs of this process's mask, from its low end.
std::vector<unsigned> testCpus(std::size_t most)
{
    std::vector<unsigned> cpus = ownCpus();
    if (cpus.size() > most) {
        cpus.resize(most);
    }
    return cpus;
}

// CPUs as tevu-rate lists them ("0-3,8"), by the unit its own tests hold to
// its rules (CpuOrder.ListsJoinRunsOfCpus).
std::string cpuList(const std::vector<unsigned>& cpus)
{
    return tevu::rate::cpuListText(std::vector<std::uint32_t>(cpus.begin(), cpus.end()));
}

constexpr const char* noisyStart = "tevu-rate: noisy run, the figures may be off: ";

// `err` without the line that says a run was noisy, which a busy machine
// adds to any run that reaches its end.
std::string withoutNoisyLine(const std::string& err)
{
    const std::size_t at = err.find(noisyStart);
    if (at == std::string::npos) {
        return err;
    }
    const std::size_t end = err.find('\n', at);
    return err.substr(0, at) + (end == std::string::npos ? "" : err.substr(end + 1));
}

// A good run's standard error is empty, or on a busy machine the one noisy
// line with the report's own reasons.
void expectQuietOrNoisy(const std::string& err, const Json& report, const char* what)
{
    std::string reasons;
    for (const Json& reason : report.at("noise_reasons")) {
        reasons += (reasons.empty() ? "" : "; ") + reason.get<std::string>();
    }
    EXPECT_EQ(report.at("noisy").get<bool>(), !reasons.empty()) << what;
    EXPECT_EQ(err, reasons.empty() ? "" : noisyStart + reasons + lineEnd) << what;
}

// How many of the single copy's runs finish before the step of a run
// without --sweep starts, as the trace counts them.
constexpr std::size_t baselineRuns = tevu::rate::baselineRunsFor(1);

// Each test has a folder of its own for the report and the copies' trace.
class RateProgram : public testing::Test {
protected:
    void SetUp() override
    {
        folder = tevu::testing::scratchFolder("tevu-rate-test");
        std::filesystem::remove_all(folder);
        trace = folder / "trace";
        std::filesystem::create_directories(trace);
        reportPath = (folder / "report.json").string();
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // A run of `launch` on `cpus` that writes the JSON report.
    RunOptions reporting(const std::vector<std::string>& launch, std::vector<unsigned> cpus) const
    {
        RunOptions options;
        options.launch = launch;
        options.arguments = {"--json", reportPath};
        options.cpus = std::move(cpus);
        return options;
    }

    // The stand-in's options: its trace, and each kernel's sleep.
    RunOptions standin(std::vector<std::string> arguments, std::vector<unsigned> cpus,
                       long kernelMicroseconds = 2000) const
    {
        RunOptions options;
        options.launch = standinLaunch;
        options.arguments = std::move(arguments);
        options.cpus = std::move(cpus);
        options.environment = {{"TEVU_STANDIN_TRACE", trace.string()},
                               {"TEVU_STANDIN_KERNEL_US", std::to_string(kernelMicroseconds)}};
        return options;
    }

    std::optional<Json> report() const
    {
        std::ifstream file{reportPath, std::ios::binary};
        const std::string text{std::istreambuf_iterator<char>{file},
                               std::istreambuf_iterator<char>{}};
        // Not valid JSON (invalid UTF-8 included): no report.
        Json parsed = Json::parse(text, nullptr, false);
        if (parsed.is_discarded()) {
            return std::nullopt;
        }
        return parsed;
    }

    std::uintmax_t reportSize() const
    {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(reportPath, error);
        return error ? 0 : size;
    }

    // Waits until the copies' trace satisfies `done`, for two minutes at
    // most (an emulator starts its processes slowly).
    template <typename Done>
    CopyTrace waitForTrace(Done done) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes{2};
        CopyTrace seen = readCopyTrace(trace);
        while (!done(seen) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds{20});
            seen = readCopyTrace(trace);
        }
        return seen;
    }

    // Every copy that left a trace has ended.
    void expectNoCopyLeft(const char* what) const
    {
        for (const auto& [processId, kinds] : readCopyTrace(trace).processes) {
            EXPECT_TRUE(processEnded(processId))
                << what << ": copy process " << processId << " still runs after tevu-rate";
        }
    }

    std::filesystem::path folder;
    std::filesystem::path trace;
    std::string reportPath;
};

// The checks every good report passes: each copy on the CPU it was given as
// it read it itself at its start and end, the CPUs of a step distinct and in
// the mask, every pair of a step's intervals overlapping, the single copy's
// runs one after another on the mask's first CPU and done before any step
// began, each figure the sum of its kernels' times, each share and spread
// from the baseline's median and the copies' figures.
void expectGoodReport(const Json& report, const std::vector<unsigned>& mask, const char* what)
{
    const auto checkCopy = [&](const Json& copy) {
        const std::uint64_t cpu = copy.at("cpu").get<std::uint64_t>();
        EXPECT_NE(std::find(mask.begin(), mask.end(), cpu), mask.end())
            << what << ": a copy on CPU " << cpu << ", outside the mask " << cpuList(mask);
        EXPECT_EQ(copy.at("cpu_at_start").get<std::uint64_t>(), cpu) << what;
        EXPECT_EQ(copy.at("cpu_at_end").get<std::uint64_t>(), cpu) << what;
        EXPECT_TRUE(copy.at("cpu_at_start").is_number_integer()) << what;
        const Json& kernels = copy.at("kernel_us");
        ASSERT_EQ(kernels.size(), 22u) << what;
        std::uint64_t sum = 0;
        for (const Json& kernel : kernels) {
            sum += kernel.get<std::uint64_t>();
        }
        EXPECT_EQ(sum, copy.at("figure_us").get<std::uint64_t>()) << what;
        EXPECT_EQ(copy.at("end_us").get<std::uint64_t>() - copy.at("start_us").get<std::uint64_t>(),
                  copy.at("figure_us").get<std::uint64_t>())
            << what;
        EXPECT_TRUE(copy.at("cpu_time_us").is_number_unsigned()) << what;
        // The systems that run tevu-rate, natively or under an emulator,
        // all tell the clock.
        for (const char* clock : {"clock_mhz_before", "clock_mhz_after"}) {
            const Json& mhz = copy.at(clock);
            EXPECT_TRUE(mhz.is_number() && mhz.get<double>() > 0)
                << what << ": " << clock << " " << mhz.dump();
        }
    };
    EXPECT_EQ(report.at("program").get<std::string>(), "tevu-rate") << what;
    EXPECT_EQ(report.at("format").get<std::uint64_t>(), 2u) << what;
    EXPECT_EQ(report.at("noisy").get<bool>(), !report.at("noise_reasons").empty()) << what;
    std::vector<unsigned> reportedMask;
    for (const Json& cpu : report.at("context").at("affinity_mask")) {
        reportedMask.push_back(static_cast<unsigned>(cpu.get<std::uint64_t>()));
    }
    EXPECT_EQ(reportedMask, mask) << what;

    const Json& single = report.at("single");
    checkCopy(single);
    EXPECT_EQ(single.at("cpu").get<std::uint64_t>(), mask.front()) << what << ": the single copy";

    // The single copy's runs: alone, one after another on the first CPU,
    // three before two steps of copies or more, two before one, one before
    // none; `single` is the median one, and every share rests on the median.
    const Json& baseline = report.at("baseline");
    const Json& runs = baseline.at("runs");
    std::size_t loadedSteps = 0;
    for (const Json& step : report.at("steps")) {
        loadedSteps += step.at("copies").get<std::uint64_t>() > 1 ? 1 : 0;
    }
    ASSERT_EQ(runs.size(), std::min<std::size_t>(3, loadedSteps + 1)) << what;
    std::vector<std::uint64_t> figures;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        checkCopy(runs.at(k));
        EXPECT_EQ(runs.at(k).at("cpu").get<std::uint64_t>(), mask.front()) << what;
        if (k > 0) {
            EXPECT_LE(runs.at(k - 1).at("end_us").get<std::uint64_t>(),
                      runs.at(k).at("start_us").get<std::uint64_t>())
                << what << ": the single copy's run " << k + 1 << " began before run " << k
                << " had ended";
        }
        figures.push_back(runs.at(k).at("figure_us").get<std::uint64_t>());
    }
    std::sort(figures.begin(), figures.end());
    // Of two runs, the mean of the two, rounded down, as a step's median.
    const std::uint64_t lower = figures[(figures.size() - 1) / 2];
    const std::uint64_t median = lower + (figures[figures.size() / 2] - lower) / 2;
    EXPECT_EQ(baseline.at("median_us").get<std::uint64_t>(), median) << what;
    EXPECT_EQ(single.at("figure_us").get<std::uint64_t>(), figures[(figures.size() - 1) / 2])
        << what << ": `single` is not the median run";
    EXPECT_NE(std::find(runs.begin(), runs.end(), single), runs.end())
        << what << ": `single` is none of the single copy's runs";
    EXPECT_NEAR(baseline.at("spread_percent").get<double>(),
                100.0 * static_cast<double>(figures.back() - figures.front()) /
                    static_cast<double>(median),
                0.0051)
        << what;
    const std::uint64_t lastEnd = runs.back().at("end_us").get<std::uint64_t>();
    for (const Json& step : report.at("steps")) {
        const double copies = step.at("copies").get<double>();
        const double slowest = step.at("slowest_us").get<double>();
        EXPECT_NEAR(step.at("share_percent").get<double>(),
                    100.0 * static_cast<double>(median) / slowest, 0.0051)
            << what << ": a share that does not rest on the baseline's median";
        EXPECT_NEAR(step.at("throughput").get<double>(),
                    copies * static_cast<double>(median) / slowest, 0.00051)
            << what;
        EXPECT_NEAR(step.at("spread_percent").get<double>(),
                    100.0 * (slowest - step.at("fastest_us").get<double>()) /
                        step.at("median_us").get<double>(),
                    0.0051)
            << what;
    }
    for (const Json& step : report.at("steps")) {
        const Json& runs = step.at("runs");
        ASSERT_EQ(runs.size(), step.at("copies").get<std::uint64_t>()) << what;
        std::set<std::uint64_t> cpus;
        for (const Json& run : runs) {
            checkCopy(run);
            cpus.insert(run.at("cpu").get<std::uint64_t>());
            if (runs.size() > 1) {
                EXPECT_LE(lastEnd, run.at("start_us").get<std::uint64_t>())
                    << what << ": a copy began before the single copy's runs had ended";
            }
        }
        EXPECT_EQ(cpus.size(), runs.size()) << what << ": two copies of a step on one CPU";
        for (std::size_t a = 0; a < runs.size(); ++a) {
            for (std::size_t b = 0; b < runs.size(); ++b) {
                if (a != b) {
                    EXPECT_LT(runs.at(a).at("start_us").get<std::uint64_t>(),
                              runs.at(b).at("end_us").get<std::uint64_t>())
                        << what << ": copy " << a + 1 << " of " << runs.size()
                        << " began after copy " << b + 1 << " had ended";
                }
            }
        }
    }
}

// The copies' CPUs of a report's step, ascending.
std::vector<unsigned> cpusOfStep(const Json& step)
{
    std::vector<unsigned> cpus;
    for (const Json& run : step.at("runs")) {
        cpus.push_back(static_cast<unsigned>(run.at("cpu").get<std::uint64_t>()));
    }
    std::sort(cpus.begin(), cpus.end());
    return cpus;
}

TEST_F(RateProgram, TheCopiesRunAtOnceOneOnEachCpuOfTheMask)
{
    // 22 x 50 ms: each copy's interval lasts over a second, far longer than
    // any delay in waking a copy from the barrier on a busy machine.
    const std::vector<unsigned> mask = testCpus(4);
    const RunResult run = runTevu(standin({"--json", reportPath}, mask, 50000));
    ASSERT_TRUE(run.started);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto parsed = report();
    ASSERT_TRUE(parsed) << "no JSON report";
    expectQuietOrNoisy(run.err, *parsed, "the whole mask");
    expectGoodReport(*parsed, mask, "the whole mask");
    ASSERT_EQ(parsed->at("steps").size(), 1u);
    const Json& step = parsed->at("steps").at(0);
    EXPECT_EQ(cpusOfStep(step), mask);

    // The text report: the banner, the single copy's median and its runs'
    // spread, the step with its slowest copy's CPU and its copies' spread,
    // each figure the report's; then a line for each slow copy.
    const std::string n = std::to_string(mask.size());
    const std::string cpus = (mask.size() == 1 ? "CPU " : "CPUs ") + cpuList(mask);
    const std::string copies = mask.size() == 1 ? "1 copy" : n + " copies";
    std::uint64_t slowestCpu = 0;
    for (const Json& copy : step.at("runs")) {
        if (copy.at("figure_us") == step.at("slowest_us")) {
            slowestCpu = copy.at("cpu").get<std::uint64_t>();
        }
    }
    // The single copy's spread is given where it ran more than once.
    const Json& baseline = parsed->at("baseline");
    const std::size_t runs = baseline.at("runs").size();
    const std::string number = "([0-9]+\\.[0-9]+)";
    const std::regex text{
        "tevu-rate estimating with " + copies + " on " + cpus + "\\.\\.\\." + lineEnd +
        "single copy on CPU " + std::to_string(mask.front()) + ": " +
        baseline.at("median_us").dump() + " us" +
        (runs == 1 ? std::string{} : ", the median of " + std::to_string(runs) + " runs, spread ") +
        (runs == 1 ? std::string{"()"} : number + "%") + lineEnd + copies + " on " + cpus +
        ": slowest " + step.at("slowest_us").dump() + " us on CPU " + std::to_string(slowestCpu) +
        ", median " + step.at("median_us").dump() + " us, fastest " + step.at("fastest_us").dump() +
        " us; throughput " + number + " x one copy \\(" + number + "% of " + n + "\\), spread " +
        number + "%" + lineEnd + "((  CPU [0-9]+ is slow: [0-9.]+ x the median copy" + lineEnd +
        ")*)"};
    std::smatch match;
    ASSERT_TRUE(std::regex_match(run.out, match, text)) << run.out;
    if (runs > 1) {
        EXPECT_NEAR(std::stod(match[1]), baseline.at("spread_percent").get<double>(), 0.051)
            << run.out;
    }
    // The throughput, its share and the copies' spread, rounded to two
    // places, one and one.
    EXPECT_NEAR(std::stod(match[2]), step.at("throughput").get<double>(), 0.0051) << run.out;
    EXPECT_NEAR(std::stod(match[3]), step.at("share_percent").get<double>(), 0.051) << run.out;
    EXPECT_NEAR(std::stod(match[4]), step.at("spread_percent").get<double>(), 0.051) << run.out;
}

TEST_F(RateProgram, TheCopyCountAndCpusFollowTheOptionAndTheMask)
{
    const std::vector<unsigned> own = ownCpus();
    struct Case {
        std::string what;
        std::vector<unsigned> mask;
        std::vector<std::string> arguments;
        std::size_t copies;
    };
    std::vector<Case> cases = {
        {"one copy asked for", testCpus(3), {"-n", "1"}, 1},
        {"a mask of one CPU", {own.back()}, {}, 1},
    };
    if (own.size() >= 2) {
        // Two CPUs far apart: the copies take the mask's CPUs, not the
        // first CPUs of the machine.
        cases.push_back({"a mask of the first and the last CPU", {own.front(), own.back()}, {}, 2});
    }
    if (own.size() >= 3) {
        cases.push_back({"fewer copies than CPUs", testCpus(3), {"--copies=2"}, 2});
    }
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--json", reportPath});
        const RunResult run = runTevu(standin(arguments, c.mask));
        ASSERT_EQ(run.status, 0) << c.what << ": " << run.err;
        const auto parsed = report();
        ASSERT_TRUE(parsed) << c.what;
        expectGoodReport(*parsed, c.mask, c.what.c_str());
        ASSERT_EQ(parsed->at("steps").size(), 1u) << c.what;
        const Json& step = parsed->at("steps").at(0);
        EXPECT_EQ(step.at("copies").get<std::uint64_t>(), c.copies) << c.what;
        const std::vector<unsigned> cpus = cpusOfStep(step);
        EXPECT_EQ(cpus.size(), c.copies) << c.what;
        // The first CPU of the mask always takes a copy.
        EXPECT_EQ(cpus.front(), c.mask.front()) << c.what;
        if (c.copies == 1) {
            // A step of one copy is the single copy's run itself.
            EXPECT_EQ(step.at("runs").at(0).at("start_us").dump(),
                      parsed->at("single").at("start_us").dump())
                << c.what;
            // The single copy runs once, and its line is tevu-rate's of one
            // run: no median, no spread.
            EXPECT_EQ(parsed->at("baseline").at("runs").size(), 1u) << c.what;
            const std::string line = std::string{lineEnd} + "single copy on CPU " +
                                     std::to_string(c.mask.front()) + ": " +
                                     parsed->at("single").at("figure_us").dump() + " us" + lineEnd;
            EXPECT_NE(run.out.find(line), std::string::npos) << c.what << ":\n" << run.out;
        }
    }
}

TEST_F(RateProgram, ASweepRunsEachStepOnTheFirstCpusOfTheMask)
{
    const std::vector<unsigned> mask = testCpus(4);
    const RunResult run = runTevu(standin({"--sweep", "--json", reportPath}, mask));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto parsed = report();
    ASSERT_TRUE(parsed);
    expectGoodReport(*parsed, mask, "a sweep");
    EXPECT_TRUE(parsed->at("context").at("sweep").get<bool>());
    std::vector<std::uint64_t> counts;
    for (std::uint64_t count = 1; count < mask.size(); count *= 2) {
        counts.push_back(count);
    }
    counts.push_back(mask.size());
    const Json& steps = parsed->at("steps");
    ASSERT_EQ(steps.size(), counts.size());
    std::size_t lines = 0;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        EXPECT_EQ(steps.at(k).at("copies").get<std::uint64_t>(), counts[k]) << "step " << k;
        // Which of the mask's CPUs a step takes depends on the cores
        // (CpuOrder's unit tests): here, how many and the first.
        const std::vector<unsigned> cpus = cpusOfStep(steps.at(k));
        EXPECT_EQ(cpus.front(), mask.front()) << "step " << k;
        EXPECT_EQ(cpus.size(), counts[k]);
    }
    for (std::size_t at = run.out.find(" us; throughput "); at != std::string::npos;
         at = run.out.find(" us; throughput ", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, counts.size()) << "one line per step:\n" << run.out;
}

// One copy of the step slowed tenfold (its kernels sleep 50 ms, the
// others' 5 ms, the first copy's 2.5 ms): the step's line names its CPU as
// the slowest copy's, and a line calls it out with its ratio to the median
// copy, as it calls out every copy slower than the median by more than the
// single copy's spread.
TEST_F(RateProgram, ASlowCopyIsNamedByItsCpu)
{
    const std::vector<unsigned> mask = testCpus(4);
    if (mask.size() < 2) {
        GTEST_SKIP() << "this process may run on one CPU only";
    }
    const unsigned lagging = mask.back();
    RunOptions options = standin({"--json", reportPath}, mask, 5000);
    options.environment.push_back(
        {"TEVU_STANDIN_CPU_KERNEL_US",
         std::to_string(lagging) + ":50000" +
             // With three copies or more, the first is fast (2.5 ms a kernel),
             // so that the median copy is neither the slow one nor the first.
             (mask.size() >= 3 ? "," + std::to_string(mask.front()) + ":2500" : "")});
    const RunResult run = runTevu(options);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto parsed = report();
    ASSERT_TRUE(parsed);
    expectGoodReport(*parsed, mask, "a slow copy");
    expectQuietOrNoisy(run.err, *parsed, "a slow copy");
    const Json& step = parsed->at("steps").at(0);
    const std::string slowest =
        "slowest " + step.at("slowest_us").dump() + " us on CPU " + std::to_string(lagging) + ", ";
    EXPECT_NE(run.out.find(slowest), std::string::npos) << run.out;

    const double median = step.at("median_us").get<double>();
    const double limit = 1.0 + std::max(parsed->at("baseline").at("spread_percent").get<double>(),
                                        tevu::rate::quietSpreadPercent) /
                                   100.0;
    std::string expected;
    for (const Json& copy : step.at("runs")) {
        const double ratio = copy.at("figure_us").get<double>() / median;
        if (copy.at("cpu").get<unsigned>() == lagging) {
            ASSERT_GT(ratio, limit) << "the slowed copy is not slow enough to tell:\n" << run.out;
        }
        if (ratio > limit) {
            char text[32];
            std::snprintf(text, sizeof text, "%.2f", ratio);
            expected += "  CPU " + copy.at("cpu").dump() + " is slow: " + text +
                        " x the median copy" + lineEnd;
        }
    }
    const std::size_t callouts =
        run.out.find(lineEnd, run.out.find(slowest)) + std::string{lineEnd}.size();
    EXPECT_EQ(run.out.substr(std::min(callouts, run.out.size())), expected) << run.out;
}

#if !defined(_WIN32)
// The number of physical cores among `cpus`, from the kernel's topology
// files; nothing when they cannot be read.
std::optional<std::size_t> coresAmong(const std::vector<unsigned>& cpus)
{
    std::set<unsigned> cores;
    for (const unsigned cpu : cpus) {
        std::ifstream file{"/sys/devices/system/cpu/cpu" + std::to_string(cpu) +
                           "/topology/thread_siblings_list"};
        unsigned first = 0;
        if (!(file >> first)) {
            return std::nullopt;
        }
        cores.insert(first);
    }
    return cores.size();
}
#endif

TEST_F(RateProgram, PerCoreRunsOneCopyOnEachPhysicalCore)
{
    const std::vector<unsigned> mask = testCpus(4);
    const RunResult run = runTevu(standin({"--per-core", "--json", reportPath}, mask));
#if !defined(_WIN32)
    const std::optional<std::size_t> cores = coresAmong(mask);
    if (!cores) {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err,
                  "tevu-rate: --per-core needs to know which CPUs share a core, and the system "
                  "does not say\n");
        return;
    }
#endif
    ASSERT_EQ(run.status, 0) << run.err;
    const auto parsed = report();
    ASSERT_TRUE(parsed);
    expectGoodReport(*parsed, mask, "--per-core");
    EXPECT_TRUE(parsed->at("context").at("per_core").get<bool>());
    const std::uint64_t copies = parsed->at("steps").at(0).at("copies").get<std::uint64_t>();
#if !defined(_WIN32)
    EXPECT_EQ(copies, *cores);
#else
    EXPECT_GE(copies, 1u);
    EXPECT_LE(copies, mask.size());
#endif
    // More copies than cores is refused, naming both counts.
    const std::string more = std::to_string(copies + 1);
    const RunResult tooMany = runTevu(standin({"--per-core", "-n", more}, mask));
    EXPECT_EQ(tooMany.status, 2);
    EXPECT_EQ(tooMany.err,
              "tevu-rate: cannot run " + more + " copies with --per-core: the affinity mask's " +
                  std::to_string(mask.size()) + " CPUs are on " + std::to_string(copies) +
                  " physical cores" + lineEnd + hint + lineEnd);
}

TEST_F(RateProgram, BadCommandLinesStartNoCopy)
{
    const std::vector<unsigned> mask = testCpus(2);
    const std::string above = std::to_string(mask.size() + 1);
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"-n", "0"}, "invalid copy count '0': at least one copy runs"},
        {{"--copies", above},
         "cannot run " + above + " copies: the affinity mask holds " + std::to_string(mask.size()) +
             " CPUs"},
        {{"-n", "99999999999999999999"},
         "cannot run 99999999999999999999 copies: the affinity mask holds " +
             std::to_string(mask.size()) + " CPUs"},
        {{"-n", "two"}, "invalid copy count 'two': not a number"},
        {{"-n"}, "option requires an argument -- 'n'"},
        {{"--threads", "2"}, "unrecognized option '--threads'"},
        {{"-j2"}, "invalid option -- 'j'"},
        {{"--sweep=4"}, "option '--sweep' doesn't allow an argument"},
        {{"2"}, "unexpected argument '2'"},
    };
    for (const Case& c : cases) {
        const RunResult run = runTevu(standin(c.arguments, mask));
        const std::string what = c.arguments.front();
        EXPECT_EQ(run.status, 2) << what;
        EXPECT_EQ(run.err, "tevu-rate: " + c.message + lineEnd + hint + lineEnd) << what;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_TRUE(readCopyTrace(trace).processes.empty()) << what << ": a copy ran";
    }
}

TEST_F(RateProgram, HelpAndVersionRunNoCopy)
{
    const RunResult help = runTevu(standin({"--help"}, testCpus(2)));
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: tevu-rate [OPTION]...", 0), 0u) << help.out;
    const RunResult version = runTevu(standin({"--version"}, testCpus(2)));
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("tevu-rate ", 0), 0u) << version.out;
    EXPECT_EQ(version.out.find('\n'), version.out.size() - 1) << version.out;
    EXPECT_TRUE(readCopyTrace(trace).processes.empty()) << "a copy ran";
}

// A copy that fails ends the run with one line naming it, its CPU and the
// cause; the other copies, whose kernels would take 22 seconds, are ended
// rather than waited for, and none is left.
TEST_F(RateProgram, AFailingCopyEndsTheRunAndIsNamed)
{
    const std::vector<unsigned> mask = testCpus(2);
    const std::string first = std::to_string(mask.front());
    const std::string refused =
        ": cannot allocate a test array of 500000 elements of 2 bytes (1000000 bytes)";
    struct Case {
        std::string what;
        std::vector<std::pair<std::string, std::string>> environment;
        std::string message;
        std::size_t singleStarts;  // how many of the single copy's runs got as far as their kernels
        bool stepStarts;           // whether the step's copies did
    };
    std::vector<Case> cases = {
        {"the heap refuses the single copy's first test array",
         {{"TEVU_STANDIN_REFUSE_ON_CPU", first}},
         "the single copy on CPU " + first + refused,
         1,
         false},
    };
    if (mask.size() >= 2) {
        const std::string second = std::to_string(mask[1]);
        cases.push_back({"the heap refuses a test array in the step",
                         {{"TEVU_STANDIN_REFUSE_ON_CPU", second}},
                         "copy 2 of 2 on CPU " + second + refused,
                         baselineRuns,
                         true});
        cases.push_back({"the single copy's CPU goes away during its battery",
                         {{"TEVU_STANDIN_LEAVE_CPU", first + ":" + second}},
                         "the single copy on CPU " + first + ": ran its battery from CPU " + first +
                             " to CPU " + second + ", not on its own CPU: was it taken offline?",
                         1,
                         false});
    }
#if defined(__linux__)
    cases.push_back(
        {"the single copy's CPU cannot be had",
         {{"TEVU_STANDIN_UNPINNABLE_CPU", first}},
         "the single copy on CPU " + first + ": cannot pin itself there: Invalid argument",
         0,
         false});
    if (mask.size() >= 2) {
        // Copy 1 is pinned and ready, but the barrier holds it until copy 2
        // is, which never comes: copy 1 starts no kernel.
        const std::string second = std::to_string(mask[1]);
        cases.push_back(
            {"a copy's CPU cannot be had",
             {{"TEVU_STANDIN_UNPINNABLE_CPU", second}},
             "copy 2 of 2 on CPU " + second + ": cannot pin itself there: Invalid argument",
             baselineRuns,
             false});
    }
#endif
    for (const Case& c : cases) {
        std::filesystem::remove_all(trace);
        std::filesystem::create_directories(trace);
        RunOptions options = standin({"--json", reportPath}, mask);
        options.environment.insert(options.environment.end(), c.environment.begin(),
                                   c.environment.end());
        options.environment.push_back({"TEVU_STANDIN_STEP_KERNEL_US", "1000000"});
        const RunResult run = runTevu(options);
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.err, "tevu-rate: " + c.message + lineEnd) << c.what;
        EXPECT_EQ(run.out.find("throughput"), std::string::npos) << c.what;
        // A copy ends through the kernels' exit path: it must not write out
        // tevu-rate's buffered banner a second time.
        EXPECT_EQ(run.out.find("tevu-rate estimating"), run.out.rfind("tevu-rate estimating"))
            << c.what << ":\n"
            << run.out;
        EXPECT_EQ(reportSize(), 0u) << c.what << ": a failed run wrote a report";
        const CopyTrace seen = readCopyTrace(trace);
        EXPECT_EQ(seen.finishedStep, 0u) << c.what << ": copies went on to their end";
        EXPECT_LE(seen.finished, baselineRuns) << c.what << ": copies went on to their end";
        // The first of the single copy's runs that fails ends the run.
        EXPECT_EQ(seen.startedSingle, c.singleStarts) << c.what;
        if (c.stepStarts) {
            // The failing copy itself; the other may be ended before it
            // gets as far.
            EXPECT_GE(seen.startedStep, 1u) << c.what;
        } else {
            EXPECT_EQ(seen.startedStep, 0u)
                << c.what
                << ": copies of the step ran after the failure, or beside a copy unpinned";
        }
        expectNoCopyLeft(c.what.c_str());
    }
}

// A copy that writes more than a pipe holds goes on writing, and its failure
// is seen: the supervisor takes what a copy writes as it comes, not once the
// copy has ended (a copy blocked on a full pipe never ends).
TEST_F(RateProgram, ACopyThatWritesMoreThanAPipeHoldsIsHeard)
{
    const std::vector<unsigned> mask = testCpus(1);
    const std::string cpu = std::to_string(mask.front());
    RunOptions options = standin({}, mask);
    options.environment.push_back({"TEVU_STANDIN_LOUD_CPU", cpu});
    const RunResult run = runTevu(options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tevu-rate: the single copy on CPU " + cpu +
                           ": writes 1 MiB before it fails" + lineEnd);
    expectNoCopyLeft("a copy that writes 1 MiB");
}

#if defined(__linux__)
// The barrier holds every copy until the last is pinned and ready: with the
// pinning to the second CPU slowed by 300 ms, no copy of the step starts its
// battery before that copy was pinned. (An order of two readings of one
// clock, whatever the machine's load.)
TEST_F(RateProgram, NoCopyStartsBeforeTheLastIsPinned)
{
    const std::vector<unsigned> mask = testCpus(2);
    if (mask.size() < 2) {
        GTEST_SKIP() << "this process may run on one CPU only";
    }
    RunOptions options = standin({"--json", reportPath}, mask);
    options.environment.push_back({"TEVU_STANDIN_SLOW_CPU", std::to_string(mask[1])});
    const RunResult run = runTevu(options);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto parsed = report();
    ASSERT_TRUE(parsed);
    std::uint64_t lastPinned = 0;
    for (const auto& [processId, at] : readCopyTrace(trace).pinnedAt) {
        lastPinned = std::max(lastPinned, at);
    }
    ASSERT_NE(lastPinned, 0u) << "no copy left the time it was pinned";
    for (const Json& copy : parsed->at("steps").at(0).at("runs")) {
        EXPECT_GE(copy.at("start_us").get<std::uint64_t>(), lastPinned)
            << "copy " << copy.at("copy").dump() << " began before the last copy was pinned";
    }
}
#endif

// Starts a stand-in run whose step copies each take 22 seconds, and waits
// until every copy of the step has begun its kernels (with one CPU, until
// the single copy has, which then takes as long).
class RunningCopies : public RateProgram {
protected:
    StartedProgram startAndWait(bool ownProcessGroup = false)
    {
        mask = testCpus(2);
        const long singleMicroseconds = mask.size() == 1 ? 1000000 : 2000;
        RunOptions options = standin({"--json", reportPath}, mask, singleMicroseconds);
        options.environment.push_back({"TEVU_STANDIN_STEP_KERNEL_US", "1000000"});
        options.ownProcessGroup = ownProcessGroup;
        StartedProgram program = startProgram(options);
        running = waitForTrace([&](const CopyTrace& t) {
            return mask.size() == 1 ? t.startedSingle == 1 : t.startedStep == mask.size();
        });
        return program;
    }

    // One copy of the running step (the single copy, on one CPU).
    unsigned long oneCopy() const
    {
        for (const auto& [processId, cpu] : running.cpuOf) {
            if (mask.size() == 1 || cpu == mask.back()) {
                if (running.processes.at(processId).back() != "finished") {
                    return processId;
                }
            }
        }
        return 0;
    }

    std::string nameOfCopy() const
    {
        return mask.size() == 1 ? "the single copy on CPU " + std::to_string(mask.front())
                                : "copy 2 of 2 on CPU " + std::to_string(mask.back());
    }

    std::vector<unsigned> mask;
    CopyTrace running;
};

TEST_F(RunningCopies, AKilledCopyEndsTheRunAndIsNamed)
{
    StartedProgram program = startAndWait();
    ASSERT_TRUE(program.started);
    const unsigned long victim = oneCopy();
    ASSERT_NE(victim, 0u) << "the copies never started";
#if defined(_WIN32)
    const int killSignal = 9;  // TerminateProcess's exit code
    const std::string cause = " exited with status 9";
#else
    const int killSignal = SIGKILL;
    const std::string cause = " was killed by SIGKILL";
#endif
    endProcess(victim, killSignal);
    const RunResult run = waitForProgram(program);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tevu-rate: " + nameOfCopy() + cause + lineEnd);
    EXPECT_EQ(reportSize(), 0u);
    EXPECT_EQ(readCopyTrace(trace).finishedStep, 0u) << "copies went on to their end";
    EXPECT_LE(readCopyTrace(trace).finished, baselineRuns) << "copies went on to their end";
    expectNoCopyLeft("a killed copy");
}

#if !defined(_WIN32)
TEST_F(RunningCopies, EachSignalEndsEveryCopyThenTevuRateWithItself)
{
    // SIGINT last to the whole process group, as a terminal's Ctrl+C sends
    // it: the copies are in groups of their own, so that tevu-rate alone
    // gets it and ends them itself, rather than learning of copies killed.
    struct Case {
        int signal;
        bool group;
    };
    for (const Case c :
         {Case{SIGINT, false}, Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGINT, true}}) {
        const int signal = c.signal;
        std::filesystem::remove_all(trace);
        std::filesystem::create_directories(trace);
        StartedProgram program = startAndWait(c.group);
        ASSERT_TRUE(program.started);
        ASSERT_NE(oneCopy(), 0u) << "the copies never started";
        if (c.group) {
            signalGroup(program.processId, signal);
        } else {
            endProcess(program.processId, signal);
        }
        const RunResult run = waitForProgram(program);
        EXPECT_EQ(run.signal, signal) << "tevu-rate's status does not say which signal ended it";
        EXPECT_EQ(run.status, -1);
        EXPECT_EQ(run.err, "tevu-rate: ended by " +
                               std::string{signal == SIGINT    ? "SIGINT"
                                           : signal == SIGTERM ? "SIGTERM"
                                                               : "SIGHUP"} +
                               "; every copy has ended\n");
        EXPECT_EQ(reportSize(), 0u);
        EXPECT_EQ(readCopyTrace(trace).finishedStep, 0u) << "copies went on to their end";
        EXPECT_LE(readCopyTrace(trace).finished, baselineRuns) << "copies went on to their end";
        expectNoCopyLeft("a signal to tevu-rate");
    }
}
#endif

#if !defined(_WIN32)
// Started with SIGHUP ignored, as nohup starts it, tevu-rate leaves SIGHUP
// ignored, its copies too, and runs to its end.
TEST_F(RunningCopies, ASignalIgnoredFromTheStartStaysIgnored)
{
    mask = testCpus(2);
    RunOptions options = standin({"--json", reportPath}, mask, mask.size() == 1 ? 50000 : 2000);
    options.environment.push_back({"TEVU_STANDIN_STEP_KERNEL_US", "50000"});
    options.ignoredSignals = {SIGHUP};
    options.ownProcessGroup = true;
    StartedProgram program = startProgram(options);
    ASSERT_TRUE(program.started);
    running = waitForTrace([&](const CopyTrace& t) {
        return mask.size() == 1 ? t.startedSingle == 1 : t.startedStep == mask.size();
    });
    ASSERT_NE(oneCopy(), 0u) << "the copies never started";
    signalGroup(program.processId, SIGHUP);
    const RunResult run = waitForProgram(program);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.signal, 0);
    EXPECT_TRUE(report()) << "the run did not write its report";
}
#endif

// Killed outright, tevu-rate cannot end its copies itself: the system does
// (Linux: each copy asks for SIGKILL when its parent dies; Windows: the job).
TEST_F(RunningCopies, NoCopyOutlivesTevuRateKilledOutright)
{
    StartedProgram program = startAndWait();
    ASSERT_TRUE(program.started);
    ASSERT_NE(oneCopy(), 0u) << "the copies never started";
#if defined(_WIN32)
    endProcess(program.processId, 9);
#else
    endProcess(program.processId, SIGKILL);
#endif
    waitForProgram(program);
    const CopyTrace left = waitForTrace([](const CopyTrace& t) {
        return std::all_of(t.processes.begin(), t.processes.end(),
                           [](const auto& entry) { return processEnded(entry.first); });
    });
    for (const auto& [processId, kinds] : left.processes) {
        EXPECT_TRUE(processEnded(processId))
            << "copy process " << processId << " outlived tevu-rate";
    }
    EXPECT_EQ(left.finishedStep, 0u) << "copies went on to their end";
    EXPECT_LE(left.finished, baselineRuns) << "copies went on to their end";
}

TEST_F(RateProgram, AReportThatCannotBeWrittenFailsWithStatus1)
{
#if defined(_WIN32)
    RunOptions options = standin({}, testCpus(1));
    options.output = StandardOutput::unwritable;
    const RunResult run = runTevu(options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(withoutNoisyLine(run.err).rfind(
                  "tevu-rate: cannot write the report to standard output: ", 0),
              0u)
        << run.err;
#else
    RunOptions options = standin({}, testCpus(1));
    options.outputFile = "/dev/full";
    const RunResult run = runTevu(options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(withoutNoisyLine(run.err),
              "tevu-rate: cannot write the report to standard output: No space left on device\n");

    const RunResult json = runTevu(standin({"--json", "/dev/full"}, testCpus(1)));
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(withoutNoisyLine(json.err),
              "tevu-rate: cannot write the JSON report to '/dev/full': No space left on device\n");
    EXPECT_NE(json.out.find("throughput"), std::string::npos) << "the run itself went wrong";
#endif
}

// The real battery under tevu-rate as it ships, one copy: the battery runs
// once (a step of one copy is the single copy's run), which under qemu-user
// takes most of a minute. Copies of it at once are tevu_rate_counted's below.
TEST_F(RateProgram, TheRealBatteryRunsUnderTevuRate)
{
    const std::vector<unsigned> mask = testCpus(1);
    const RunResult run = runTevu(reporting(rateLaunch, mask));
    ASSERT_TRUE(run.started);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto parsed = report();
    ASSERT_TRUE(parsed);
    expectQuietOrNoisy(run.err, *parsed, "the real battery");
    expectGoodReport(*parsed, mask, "the real battery");
    const Json& single = parsed->at("single");
    const std::uint64_t figure = single.at("figure_us").get<std::uint64_t>();
    const auto lived = static_cast<std::uint64_t>(duration_cast<microseconds>(run.wall).count());
    // The figure lies within the program's life; and the arithmetic rows
    // alone, 7 x 10000 x 5000 dependent divisions, take over 100 ms on any
    // processor (tevu's own test gives the reason).
    EXPECT_LE(figure, lived + 1);
    EXPECT_GE(figure, 100000u);
    EXPECT_EQ(parsed->at("steps").at(0).at("runs").at(0).at("figure_us").dump(),
              single.at("figure_us").dump());
    // The real battery keeps its CPU busy: its copy had CPU time, and no
    // more than its interval holds (its one thread's time is read just
    // outside the interval, a few microseconds from it) and one step of the
    // system's thread clock: Windows counts a thread's time in ticks of
    // 15.625 ms.
#if defined(_WIN32)
    constexpr std::uint64_t threadClockStepUs = 15625;
#else
    constexpr std::uint64_t threadClockStepUs = 1000;
#endif
    EXPECT_GT(single.at("cpu_time_us").get<std::uint64_t>(), 0u);
    EXPECT_LE(single.at("cpu_time_us").get<std::uint64_t>(), figure + threadClockStepUs);
}

// Every copy, and each of the single copy's runs, makes exactly the
// battery's listed accesses and heap calls, counted by tevu_rate_counted: the kernels built
// with TEVU_COUNT_ACCESSES on the recording heap. The totals are those of
// tevu_access_count_tests, kernel by kernel there:
//   reads  1400360000 = shift 20000 x (2+4+4+8) + arith 7 x 200000000;
//   writes 1800360000 = the same + store 4 x 100000000;
//   read bytes 8002000000 = shift 20000 x (4+16+16+64) + arith 200000000 x
//     (2+4+4+8+4+8+10), the ext80 image 10 bytes;
//   written bytes 9802000000 = those + store 100000000 x (2+4+4+8);
//   allocations and releases 980015 = 15 test arrays + 7 x 140000 churn;
//   requested bytes 6919860000 = test arrays 500000 x (2 x 18 + 42) + churn
//     10000 x 16383 elements x 42 (each cycle 1 + 2 + ... + 8192 = 16383).
TEST_F(RateProgram, EveryCopyDoesExactlyTheBatterysWork)
{
    if (underQemu) {
        // Three counted batteries take minutes under qemu-user. Each kernel's
        // exact work on this target is tevu_access_count_tests'; the copies
        // that run the kernels are the same code natively and under wine.
        GTEST_SKIP() << "under qemu-user the counted copies are left to the native builds";
    }
    const std::vector<unsigned> mask = testCpus(2);
    const RunResult run = runTevu(reporting(countedLaunch, mask));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto parsed = report();
    ASSERT_TRUE(parsed);
    std::vector<const Json*> copies = {&parsed->at("single")};
    const Json& baseline = parsed->at("baseline").at("runs");
    for (const Json& run : baseline) {
        copies.push_back(&run);
    }
    for (const Json& copy : parsed->at("steps").at(0).at("runs")) {
        copies.push_back(&copy);
    }
    ASSERT_EQ(copies.size(), 1 + baselineRuns + mask.size());
    for (std::size_t k = 0; k < copies.size(); ++k) {
        const std::string what = k == 0 ? "the single copy"
                                 : k <= baseline.size()
                                     ? "the single copy's run " + std::to_string(k)
                                     : "copy " + std::to_string(k - baseline.size());
        ASSERT_TRUE(copies[k]->contains("work")) << what;
        const Json& work = copies[k]->at("work");
        EXPECT_EQ(work.at("element_reads").get<std::uint64_t>(), 1400360000u) << what;
        EXPECT_EQ(work.at("element_writes").get<std::uint64_t>(), 1800360000u) << what;
        EXPECT_EQ(work.at("read_bytes").get<std::uint64_t>(), 8002000000u) << what;
        EXPECT_EQ(work.at("written_bytes").get<std::uint64_t>(), 9802000000u) << what;
        EXPECT_EQ(work.at("heap_allocations").get<std::uint64_t>(), 980015u) << what;
        EXPECT_EQ(work.at("heap_releases").get<std::uint64_t>(), 980015u) << what;
        EXPECT_EQ(work.at("requested_bytes").get<std::uint64_t>(), 6919860000u) << what;
        EXPECT_EQ(work.at("blocks_live").get<std::uint64_t>(), 0u) << what;
    }
}

}  // namespace
