// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// tevu-rate's report end to end, with tevu_rate_standin: the JSON file
// replaced whole or left as it was, never a temporary file left beside it,
// the report on standard output, a path that cannot be written found
// before any copy runs; the context's host, date, scheduler and machine
// state; and --per-core where the kernel tells no topology, through a fake
// /sys tree (tests/rate/standin_system_root.cpp).

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <nlohmann/json.hpp>

#include "copies_left.hpp"
#include "program/run_tevu.hpp"
#include "rate_programs_under_test.hpp"
#include "support/scratch_folder.hpp"

namespace {

using namespace tevu::program;
using namespace tevu::testing;
using Json = nlohmann::json;
namespace fs = std::filesystem;

std::vector<unsigned> testCpus(std::size_t most)
{
    std::vector<unsigned> cpus = ownCpus();
    if (cpus.size() > most) {
        cpus.resize(most);
    }
    return cpus;
}

std::string fileText(const fs::path& path)
{
    std::ifstream file{path, std::ios::binary};
    return {std::istreambuf_iterator<char>{file}, std::istreambuf_iterator<char>{}};
}

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream{path, std::ios::binary} << text;
}

class RateReport : public testing::Test {
protected:
    void SetUp() override
    {
        folder = tevu::testing::scratchFolder("tevu-rate-report");
        fs::remove_all(folder);
        trace = folder / "trace";
        fs::create_directories(trace);
        reportPath = (folder / "report.json").string();
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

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

    // What the folder holds beside the report and the trace: a temporary
    // file left behind shows here.
    std::vector<std::string> leftovers(const std::vector<std::string>& kept = {}) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator{folder}) {
            const std::string name = entry.path().filename().string();
            if (name != "trace" && name != "report.json" &&
                std::find(kept.begin(), kept.end(), name) == kept.end()) {
                names.push_back(name);
            }
        }
        return names;
    }

    void waitUntilCopiesEnded() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes{2};
        for (;;) {
            bool ended = true;
            for (const auto& [processId, kinds] : readCopyTrace(trace).processes) {
                ended = ended && processEnded(processId);
            }
            if (ended || std::chrono::steady_clock::now() > deadline) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds{20});
        }
    }

    fs::path folder;
    fs::path trace;
    std::string reportPath;
};

// -h is --help; a negative count is a count below 1, a bad command line.
TEST_F(RateReport, DashHHelpsAndANegativeCountIsRefused)
{
    const RunResult help = runTevu(standin({"-h"}, testCpus(2)));
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: tevu-rate [OPTION]...", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    const RunResult negative = runTevu(standin({"-n", "-1"}, testCpus(2)));
    EXPECT_EQ(negative.status, 2);
    EXPECT_EQ(negative.err, std::string{"tevu-rate: invalid copy count '-1': at least one copy "
                                        "runs"} +
                                lineEnd + "Try 'tevu-rate --help' for more information." + lineEnd);
    EXPECT_EQ(negative.out, "");
    EXPECT_TRUE(readCopyTrace(trace).processes.empty()) << "a copy ran";
}

// A report path that cannot be written is found before any copy runs, and
// is the run's failure (status 1 and the cause), not a bad command line.
TEST_F(RateReport, APathThatCannotBeWrittenFailsBeforeAnyCopy)
{
    struct Case {
        std::string what;
        std::string path;
        std::string cause;
    };
    std::vector<Case> cases = {
        {"a missing folder", (folder / "no-such-folder" / "r.json").string(),
         "No such file or directory"},
        {"a folder", trace.string(), "Is a directory"},
    };
#if !defined(_WIN32)
    // The superuser writes whatever the permissions say.
    if (geteuid() != 0) {
        const fs::path locked = folder / "locked";
        fs::create_directories(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back(
            {"a folder that cannot be written", (locked / "r.json").string(), "Permission denied"});
        writeFile(folder / "read-only.json", "kept\n");
        fs::permissions(folder / "read-only.json", fs::perms::owner_read);
        cases.push_back({"a file that cannot be written", (folder / "read-only.json").string(),
                         "Permission denied"});
    }
#endif
    for (const Case& c : cases) {
        const RunResult run = runTevu(standin({"--json", c.path}, testCpus(2)));
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.err, "tevu-rate: cannot write the JSON report to '" + c.path +
                               "': " + c.cause + lineEnd)
            << c.what << ": no usage hint, the cause";
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_TRUE(readCopyTrace(trace).processes.empty()) << c.what << ": a copy ran";
    }
#if !defined(_WIN32)
    if (geteuid() != 0) {
        EXPECT_EQ(fileText(folder / "read-only.json"), "kept\n");
        fs::permissions(folder / "locked", fs::perms::owner_all);
    }
#endif
    EXPECT_EQ(leftovers({"locked", "read-only.json"}), std::vector<std::string>{});
}

// A run that ends well replaces the report there whole, keeping its
// permissions, and through a link writes the file linked to.
TEST_F(RateReport, ARunReplacesTheReportAndLeavesNoTemporaryFile)
{
    writeFile(reportPath, "the report of an earlier run\n");
#if !defined(_WIN32)
    fs::permissions(reportPath,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A reader of the earlier report (tevu-plot, say) that has it open goes
    // on reading it whole: the new one takes its name, not its bytes.
    std::ifstream reader{reportPath, std::ios::binary};
#endif
    const RunResult run = runTevu(standin({"--json", reportPath}, testCpus(1)));
    ASSERT_EQ(run.status, 0) << run.err;
#if !defined(_WIN32)
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>{reader}, std::istreambuf_iterator<char>{}),
              "the report of an earlier run\n");
#endif
    const Json report = Json::parse(fileText(reportPath), nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << fileText(reportPath);
    EXPECT_EQ(report.at("program"), "tevu-rate");
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
#if !defined(_WIN32)
    EXPECT_EQ(fs::status(reportPath).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const fs::path link = folder / "link.json";
    fs::create_symlink("report.json", link);
    writeFile(reportPath, "to be replaced\n");
    const RunResult linked = runTevu(standin({"--json", link.string()}, testCpus(1)));
    ASSERT_EQ(linked.status, 0) << linked.err;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << "the link was replaced";
    EXPECT_FALSE(Json::parse(fileText(reportPath), nullptr, false).is_discarded());
    EXPECT_EQ(leftovers({"link.json"}), std::vector<std::string>{});
#endif
}

// A run that fails, is ended by a signal or is killed outright leaves the
// report that was there as it was, and nothing beside it.
TEST_F(RateReport, AFailedOrEndedRunLeavesTheReportAsItWas)
{
    const std::vector<unsigned> mask = testCpus(2);
    const std::string earlier = "the report of an earlier run\n";
    enum class End { copyFails, signal, killed };
    struct Case {
        const char* what;
        End end;
    };
    std::vector<Case> cases = {{"a copy that fails", End::copyFails},
                               {"tevu-rate killed outright", End::killed}};
#if !defined(_WIN32)
    cases.push_back({"SIGTERM", End::signal});
    cases.push_back({"SIGINT", End::signal});
#endif
    for (const Case& c : cases) {
        fs::remove_all(trace);
        fs::create_directories(trace);
        writeFile(reportPath, earlier);
        if (c.end == End::copyFails) {
            RunOptions options = standin({"--json", reportPath}, mask);
            options.environment.push_back(
                {"TEVU_STANDIN_REFUSE_ON_CPU", std::to_string(mask.back())});
            const RunResult run = runTevu(options);
            EXPECT_EQ(run.status, 1) << c.what;
        } else {
            // The step's copies (the single copy's, on one CPU) take 22 s.
            RunOptions options =
                standin({"--json", reportPath}, mask, mask.size() == 1 ? 1000000 : 2000);
            options.environment.push_back({"TEVU_STANDIN_STEP_KERNEL_US", "1000000"});
            StartedProgram program = startProgram(options);
            ASSERT_TRUE(program.started) << c.what;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes{2};
            for (;;) {
                const CopyTrace seen = readCopyTrace(trace);
                if ((mask.size() == 1 ? seen.startedSingle : seen.startedStep) == mask.size() ||
                    std::chrono::steady_clock::now() > deadline) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds{20});
            }
#if defined(_WIN32)
            endProcess(program.processId, 9);
            const RunResult run = waitForProgram(program);
            EXPECT_EQ(run.status, 9) << c.what;
#else
            const int signal = c.end == End::killed               ? SIGKILL
                               : std::string{c.what} == "SIGTERM" ? SIGTERM
                                                                  : SIGINT;
            endProcess(program.processId, signal);
            const RunResult run = waitForProgram(program);
            EXPECT_EQ(run.signal, signal) << c.what;
#endif
            waitUntilCopiesEnded();
        }
        EXPECT_EQ(fileText(reportPath), earlier) << c.what;
        EXPECT_EQ(leftovers(), std::vector<std::string>{}) << c.what;
    }
}

// "--json -": the JSON report on standard output, the text on standard
// error, and no file named "-".
TEST_F(RateReport, TheJsonReportOnStandardOutputAndTheTextOnStandardError)
{
    const bool dashBefore = fs::exists("-");
    const RunResult run = runTevu(standin({"--json", "-"}, testCpus(2)));
    ASSERT_EQ(run.status, 0) << run.err;
    const Json report = Json::parse(run.out, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << run.out;
    EXPECT_EQ(report.at("program"), "tevu-rate");
    EXPECT_EQ(run.err.rfind("tevu-rate estimating with ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(" us; throughput "), std::string::npos) << run.err;
    EXPECT_EQ(fs::exists("-"), dashBefore) << "a file named '-' was written";
#if !defined(_WIN32)
    RunOptions full = standin({"--json", "-"}, testCpus(1));
    full.outputFile = "/dev/full";
    const RunResult failed = runTevu(full);
    EXPECT_EQ(failed.status, 1);
    // The last line; a stand-in copy that sleeps may make the run noisy
    // before it, which is another line.
    const std::string cause =
        "tevu-rate: cannot write the JSON report to standard output: No space left on device\n";
    ASSERT_GE(failed.err.size(), cause.size()) << failed.err;
    EXPECT_EQ(failed.err.substr(failed.err.size() - cause.size()), cause) << failed.err;
#endif
}

// The context's host name, its date's offset from UTC as the time zone
// gives it, and the scheduler's node name beside the host's.
TEST_F(RateReport, TheContextNamesTheHostTheSchedulersNodeAndTheOffsetFromUtc)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> environment;
        const char* offset;
        const char* scheduler;
    };
    // A zone's offset in POSIX's form is west of UTC: "XYZ-5:30" is 5 h 30 min east.
    const Case cases[] = {
        {"a Slurm step, east of UTC",
         {{"TZ", "XYZ-5:30"},
          {"SLURMD_NODENAME", "node7"},
          {"SLURM_JOB_ID", "42"},
          {"SLURM_STEP_ID", "3"}},
         "+05:30",
         R"({"job_id":"42","name":"slurm","node_name":"node7","step_id":"3"})"},
        {"no scheduler, west of UTC",
         {{"TZ", "ABC3"}, {"SLURMD_NODENAME", ""}, {"NODE_NAME", ""}},
         "-03:00",
         "null"},
        {"a Kubernetes pod, at UTC",
         {{"TZ", "UTC0"},
          {"SLURMD_NODENAME", ""},
          {"NODE_NAME", "kube-node-2"},
          {"KUBERNETES_SERVICE_HOST", "10.0.0.1"}},
         "+00:00",
         R"({"name":"kubernetes","node_name":"kube-node-2"})"},
    };
#if !defined(_WIN32)
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
#endif
    for (const Case& c : cases) {
        RunOptions options = standin({"--json", reportPath}, testCpus(1));
        options.environment.insert(options.environment.end(), c.environment.begin(),
                                   c.environment.end());
        const RunResult run = runTevu(options);
        ASSERT_EQ(run.status, 0) << c.what << ": " << run.err;
        const Json report = Json::parse(fileText(reportPath), nullptr, false);
        ASSERT_FALSE(report.is_discarded()) << c.what;
        const Json& context = report.at("context");
        const std::string date = context.at("date").get<std::string>();
        ASSERT_EQ(date.size(), 25u) << date;
        EXPECT_EQ(date.substr(19), c.offset) << c.what << ": " << date;
        EXPECT_EQ(context.at("scheduler").dump(), c.scheduler) << c.what;
#if !defined(_WIN32)
        EXPECT_EQ(context.at("host_name").get<std::string>(), host) << c.what;
#else
        EXPECT_NE(context.at("host_name").get<std::string>(), "") << c.what;
#endif
        // The machine's state before and after, whatever the platform tells.
        const Json& state = context.at("machine_state");
        for (const char* key : {"hypervisor", "before", "after", "steal_percent", "cpus"}) {
            EXPECT_TRUE(state.contains(key)) << c.what << ": " << key;
        }
        ASSERT_EQ(state.at("cpus").size(), 1u) << c.what;
    }
}

#if defined(__linux__)
// /proc/stat's line for one CPU, none of its time stolen.
std::string statLine(unsigned cpu) { return "cpu" + std::to_string(cpu) + " 10 0 0 90 0 0 0 0\n"; }

// --per-core where the kernel tells no topology, as in some containers, and
// where each CPU is a core of its own, as in most virtual machines; the
// machine's state read from the same tree.
TEST_F(RateReport, PerCoreFollowsTheTopologyTheKernelTells)
{
    const std::vector<unsigned> mask = testCpus(2);
    const fs::path root = folder / "root";
    const auto siblings = [&](unsigned cpu, const std::string& list) {
        writeFile(root / "sys/devices/system/cpu" / ("cpu" + std::to_string(cpu)) /
                      "topology/thread_siblings_list",
                  list + "\n");
    };
    const auto run = [&](const std::vector<std::string>& arguments) {
        RunOptions options = standin(arguments, mask);
        options.environment.push_back({"TEVU_STANDIN_SYSTEM_ROOT", root.string()});
        return runTevu(options);
    };
    std::string stat = "cpu  1 2 3 4 5 6 7 8\n";
    for (const unsigned cpu : mask) {
        stat += statLine(cpu);
    }
    writeFile(root / "proc/stat", stat + "procs_running 1\n");
    writeFile(root / "proc/loadavg", "0.25 0.20 0.10 1/100 4321\n");
    writeFile(root / "proc/cpuinfo", "processor\t: 0\nflags\t\t: fpu hypervisor\n");

    // No topology: --per-core is refused, a plain run takes every CPU.
    const RunResult refused = run({"--per-core", "--json", reportPath});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "tevu-rate: --per-core needs to know which CPUs share a core, and the system does "
              "not say\n");
    EXPECT_TRUE(readCopyTrace(trace).processes.empty()) << "a copy ran";
    EXPECT_FALSE(fs::exists(reportPath));
    const RunResult plain = run({"--json", reportPath});
    ASSERT_EQ(plain.status, 0) << plain.err;
    Json report = Json::parse(fileText(reportPath), nullptr, false);
    ASSERT_FALSE(report.is_discarded());
    EXPECT_EQ(report.at("steps").at(0).at("copies"), mask.size());
    const Json& state = report.at("context").at("machine_state");
    EXPECT_EQ(state.at("hypervisor"), true);
    EXPECT_EQ(state.at("before").at("load_average"), 0.25);
    EXPECT_EQ(state.at("after").at("runnable_tasks"), 1);
    // No tick passes in a fake tree, which tells no steal.
    EXPECT_EQ(state.at("steal_percent"), "not reported");
    ASSERT_EQ(state.at("cpus").size(), mask.size());
    EXPECT_EQ(state.at("cpus").at(0).at("cpu"), mask.front());

    // Each CPU a core of its own: one copy on each.
    for (const unsigned cpu : mask) {
        siblings(cpu, std::to_string(cpu));
    }
    const RunResult own = run({"--per-core", "--json", reportPath});
    ASSERT_EQ(own.status, 0) << own.err;
    report = Json::parse(fileText(reportPath), nullptr, false);
    ASSERT_FALSE(report.is_discarded());
    EXPECT_EQ(report.at("steps").at(0).at("copies"), mask.size());

    if (mask.size() == 2) {
        // Two SMT siblings of one core: one copy.
        const std::string pair = std::to_string(mask[0]) + "," + std::to_string(mask[1]);
        siblings(mask[0], pair);
        siblings(mask[1], pair);
        const RunResult shared = run({"--per-core", "--json", reportPath});
        ASSERT_EQ(shared.status, 0) << shared.err;
        report = Json::parse(fileText(reportPath), nullptr, false);
        ASSERT_FALSE(report.is_discarded());
        EXPECT_EQ(report.at("steps").at(0).at("copies"), 1);
    }
}
#endif

}  // namespace
