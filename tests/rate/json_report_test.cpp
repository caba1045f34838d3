// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The JSON report: valid JSON whatever the names and figures in it hold, in
// the format and layout that docs/tevu-rate.md gives, with every figure from
// the copies' readings and the baseline's runs, and the noise verdict.
// nlohmann/json reads it.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "describe/build.hpp"
#include "rate/json_report.hpp"

namespace {

using namespace tevu::rate;
using Json = nlohmann::json;

// Builds run records by hand and holds the report's text to them. copyOn makes one copy's
// readings, baselineOf gathers such copies into a baseline with its figures, and the tests put
// them into a RunReport that jsonReport writes out beside a RunContext. The text is checked as
// parsed JSON where values matter, and as plain text where layout or decimals do. The stamps of
// copyOn grow by `step`, with 7 more from stamp 6 on, so kernel 5 takes step + 7 and a copy's
// figure is 22 x step + 7: 2207 for a step of 100.
CopyRecord copyOn(std::uint32_t copy, std::uint32_t cpu, std::uint64_t start, std::uint64_t step)
{
    CopyRecord record{copy, cpu, {}};
    record.readings.cpuAtStart = static_cast<std::int32_t>(cpu);
    record.readings.cpuAtEnd = static_cast<std::int32_t>(cpu);
    for (std::uint32_t k = 0; k < stampCount; ++k) {
        record.readings.stamps[k] = start + k * step + (k > 5 ? 7 : 0);
    }
    record.readings.clockKHzBefore = 4505213;
    return record;
}

// A baseline of `runs` with its figures, as tevu-rate makes it.
BaselineReport baselineOf(std::vector<CopyRecord> runs)
{
    std::vector<std::uint64_t> figures;
    for (const CopyRecord& run : runs) {
        figures.push_back(figureOf(run.readings));
    }
    // The figures are numbers of their own by now, so the runs can be moved out. Both lists keep
    // the same order, which lets medianRun index the runs.
    return {std::move(runs), baselineFigures(figures)};
}

TEST(JsonReport, HoldsTheContextTheKernelsAndEveryCopyOfEveryStep)
{
    RunContext context;
    context.date = "2026-11-01T02:11:38+01:00";
    context.hostName = "a \"host\"\n";
    context.cpu = "AMD EPYC";
    context.affinityMask = {0, 1, 2};
    context.sweep = true;
    // 1000 ticks on each CPU, of which 100, none and 20 stolen.
    context.machineState.before.cpuTimes = {{0, 1000, 0}, {1, 1000, 0}, {2, 1000, 0}};
    // The entries are CPU, total ticks and stolen ticks, counted up since some earlier point, so a
    // share comes from the differences: CPU 2 has 20 stolen of 2000 - 1000, which is 2%.
    context.machineState.after.cpuTimes = {{0, 2000, 100}, {1, 2000, 0}, {2, 2000, 20}};
    // The baseline's runs take 2207, 2427 and 1987 us: the first is the
    // median run, and they spread (2427 - 1987) / 2207 = 19.94%.
    const CopyRecord single = copyOn(1, 0, 1000, 100);
    // The figures handed to stepFigures below are written by hand and must agree with the copies
    // beside them: steps of 110 and 120 give 22 x 110 + 7 = 2427 and 22 x 120 + 7 = 2647. Change a
    // copy's step and its figure has to change with it.
    RunReport run;
    run.baseline = baselineOf({single, copyOn(1, 0, 4000, 110), copyOn(1, 0, 8000, 90)});
    run.steps.push_back({stepFigures(2207, {2207}), {single}});
    const std::vector<CopyRecord> two = {copyOn(1, 0, 5000, 110), copyOn(2, 1, 5003, 120)};
    run.steps.push_back({stepFigures(2207, {2427, 2647}), two});
    // Only the second copy gets a clock reading after the run, so that the first shows how a
    // reading that was not taken is reported.
    run.steps.back().copies.back().readings.clockKHzAfter = 3999960;
    run.steps.back().copies.back().readings.cpuTimeUs = 2600;

    const std::string text = jsonReport(context, run);
    // With exceptions turned off, text that is not JSON comes back as a discarded value. The
    // assertion after it must stop the test there, since the lookups below would throw on such a
    // value.
    const Json report = Json::parse(text, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << text;
    EXPECT_EQ(report.at("program").get<std::string>(), "tevu-rate");
    EXPECT_EQ(report.at("format").get<std::uint64_t>(), 2u);
    EXPECT_FALSE(report.at("noisy").get<bool>());
    EXPECT_TRUE(report.at("noise_reasons").is_array());
    EXPECT_TRUE(report.at("noise_reasons").empty());

    const Json& c = report.at("context");
    EXPECT_EQ(c.at("date").get<std::string>(), context.date);
    EXPECT_EQ(c.at("host_name").get<std::string>(), context.hostName);
    EXPECT_TRUE(c.at("scheduler").is_null()) << "a scheduler named where none started the run";
    EXPECT_EQ(c.at("cpu").get<std::string>(), "AMD EPYC");
    // The build's own description differs from one build to the next, so these five are compared
    // with what the functions return and not with fixed text.
    EXPECT_EQ(c.at("tevu_version").get<std::string>(), tevu::tevuVersion());
    EXPECT_EQ(c.at("compiler").get<std::string>(), tevu::compilerDescription());
    EXPECT_EQ(c.at("build_type").get<std::string>(), tevu::buildType());
    EXPECT_EQ(c.at("build_flags").get<std::string>(), tevu::buildFlags());
    EXPECT_EQ(c.at("ext80").get<std::string>(), tevu::ext80Backend());
    ASSERT_EQ(c.at("affinity_mask").size(), 3u);
    EXPECT_EQ(c.at("affinity_mask").at(2).get<std::uint64_t>(), 2u);
    EXPECT_FALSE(c.at("per_core").get<bool>());
    EXPECT_TRUE(c.at("per_core").is_boolean());
    EXPECT_TRUE(c.at("sweep").get<bool>());
    // The steal over the mask's CPUs, 120 of 3000 ticks, and each CPU's.
    const Json& state = c.at("machine_state");
    // Sought in the text because parsing would turn 4.00 into 4 and lose the two decimals that the
    // format calls for.
    EXPECT_NE(text.find("\"steal_percent\": 4.00,\n"), std::string::npos) << text;
    const double stolen[] = {10.0, 0.0, 2.0};
    ASSERT_EQ(state.at("cpus").size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(state.at("cpus").at(k).at("cpu").get<std::uint64_t>(), k);
        EXPECT_DOUBLE_EQ(state.at("cpus").at(k).at("steal_percent").get<double>(), stolen[k]);
    }
    // The context says nothing of a hypervisor, and that must not read as false.
    EXPECT_EQ(state.at("hypervisor").get<std::string>(), "not reported");

    const Json& kernels = report.at("kernels");
    // The names count from 01 and the list from 0, so the name at index 7 begins with 08. Four
    // places spread over the list would show a shift in its order.
    ASSERT_EQ(kernels.size(), 22u);
    EXPECT_EQ(kernels.at(0).get<std::string>(), "01_shift/int16");
    EXPECT_EQ(kernels.at(7).get<std::string>(), "08_store/int64");
    EXPECT_EQ(kernels.at(14).get<std::string>(), "15_arith/ext80");
    EXPECT_EQ(kernels.at(21).get<std::string>(), "22_alloc/ext80");

    const Json& baseline = report.at("baseline");
    ASSERT_EQ(baseline.at("runs").size(), 3u);
    // The runs keep the order in which they were made; they are not sorted by their figures.
    EXPECT_EQ(baseline.at("runs").at(1).at("start_us").get<std::uint64_t>(), 4000u);
    EXPECT_EQ(baseline.at("runs").at(2).at("figure_us").get<std::uint64_t>(), 1987u);
    EXPECT_EQ(baseline.at("median_us").get<std::uint64_t>(), 2207u);
    // No comma follows the number here, so this also holds the spread to being the last member of
    // the baseline. The step's spread further down is followed by a comma, which keeps the two
    // searches apart.
    EXPECT_NE(text.find("\"spread_percent\": 19.94\n"), std::string::npos) << text;
    // `single` is the median run itself.
    EXPECT_EQ(report.at("single"), baseline.at("runs").at(0));
    EXPECT_EQ(report.at("single").at("figure_us").get<std::uint64_t>(), 2207u);
    const Json& stepList = report.at("steps");
    ASSERT_EQ(stepList.size(), 2u);
    EXPECT_EQ(stepList.at(0).at("copies").get<std::uint64_t>(), 1u);
    EXPECT_EQ(stepList.at(0).at("runs").at(0).at("start_us").get<std::uint64_t>(), 1000u);
    const Json& step = stepList.at(1);
    EXPECT_EQ(step.at("copies").get<std::uint64_t>(), 2u);
    EXPECT_EQ(step.at("slowest_us").get<std::uint64_t>(), 2647u);
    // The mean of the two figures: (2427 + 2647) / 2 = 2537.
    EXPECT_EQ(step.at("median_us").get<std::uint64_t>(), 2537u);
    EXPECT_EQ(step.at("fastest_us").get<std::uint64_t>(), 2427u);
    EXPECT_NE(text.find("\"throughput\": 1.6675,\n"),
              std::string::npos);  // 2 x 2207 / 2647 = 1.66755...
    // The share is the throughput over the two copies: 2207 / 2647 = 83.377%, rounded to two
    // places.
    EXPECT_NE(text.find("\"share_percent\": 83.38,\n"), std::string::npos);
    // (2647 - 2427) / 2537 = 8.6716...%
    EXPECT_NE(text.find("\"spread_percent\": 8.67,\n"), std::string::npos) << text;
    EXPECT_DOUBLE_EQ(stepList.at(0).at("spread_percent").get<double>(), 0.0);
    ASSERT_EQ(step.at("runs").size(), 2u);
    const Json& second = step.at("runs").at(1);
    EXPECT_EQ(second.at("copy").get<std::uint64_t>(), 2u);
    EXPECT_EQ(second.at("cpu").get<std::uint64_t>(), 1u);
    EXPECT_EQ(second.at("cpu_at_start").get<std::uint64_t>(), 1u);
    EXPECT_EQ(second.at("cpu_at_end").get<std::uint64_t>(), 1u);
    EXPECT_EQ(second.at("start_us").get<std::uint64_t>(), 5003u);
    EXPECT_EQ(second.at("end_us").get<std::uint64_t>(), 5003u + 22 * 120 + 7);
    EXPECT_EQ(second.at("figure_us").get<std::uint64_t>(), 22u * 120 + 7);
    const Json& times = second.at("kernel_us");
    ASSERT_EQ(times.size(), 22u);
    std::uint64_t sum = 0;
    // A kernel's time is the gap between two neighbouring stamps. The extra 7 starts at stamp 6,
    // so it falls between stamps 5 and 6 and lands on kernel 5 alone: 120 + 7 = 127.
    for (std::size_t k = 0; k < times.size(); ++k) {
        EXPECT_EQ(times.at(k).get<std::uint64_t>(), k == 5 ? 127u : 120u) << "kernel " << k;
        sum += times.at(k).get<std::uint64_t>();
    }
    // Each kernel starts at the stamp where the one before it ended, so nothing is lost between
    // them: 21 x 120 + 127 = 2647, the whole figure.
    EXPECT_EQ(sum, second.at("figure_us").get<std::uint64_t>());
    // The clocks in MHz to one place, or "not reported" where none was told.
    EXPECT_DOUBLE_EQ(second.at("clock_mhz_before").get<double>(), 4505.2);
    // 3999960 kHz is 3999.96 MHz, which rounds up to 4000.0; cutting the digits off would give
    // 3999.9.
    EXPECT_DOUBLE_EQ(second.at("clock_mhz_after").get<double>(), 4000.0);
    EXPECT_EQ(step.at("runs").at(0).at("clock_mhz_after").get<std::string>(), "not reported");
    EXPECT_EQ(second.at("cpu_time_us").get<std::uint64_t>(), 2600u);
    // The member is left out altogether, unlike other readings that were not taken, which are
    // given as "not reported".
    EXPECT_FALSE(second.contains("work")) << "a report of uncounted copies carries counted work";

    // A noisy run says so, with its reasons in their order.
    run.noiseReasons = {"steal was 7.2% of the copies' CPU time", "the clock \"moved\""};
    // Nothing but the reasons has changed since the first report, so the verdict must follow from
    // the list being non-empty. The quotes in the second reason also have to come through escaping
    // unchanged.
    const Json noisy = Json::parse(jsonReport(context, run), nullptr, false);
    ASSERT_FALSE(noisy.is_discarded());
    EXPECT_TRUE(noisy.at("noisy").get<bool>());
    EXPECT_EQ(noisy.at("noise_reasons"), Json(run.noiseReasons));
}

// The layout, byte for byte: two spaces a level, scalar lists and the work
// on one line, reals to their places. A report of one step of one counted
// copy, with its build's own description.
TEST(JsonReport, IsLaidOutAsTheFormatGives)
{
    // The sweep is left unset, so the report must give it as false.
    RunContext context;
    context.date = "2026-11-01T02:11:38+01:00";
    context.hostName = "box";
    context.cpu = "AMD EPYC";
    context.affinityMask = {0, 17};
    context.perCore = true;
    context.scheduler = tevu::rate::SchedulerNode{"slurm", "node2", "17", std::nullopt};
    // A state of each kind: known before, not after but for CPU 0's times.
    context.machineState.hypervisor = true;
    context.machineState.before = {0.5, 3, {{0, 1000, 0}, {17, 1000, 0}}, "performance", false};
    // CPU 17 has no times after the run, so its steal cannot be worked out, and neither can the
    // steal over the whole mask; both must read "not reported". CPU 0 still gets its own: 100 of
    // 1000 ticks, 10.00%.
    context.machineState.after.cpuTimes = {{0, 2000, 100}};
    CopyRecord single = copyOn(1, 17, 1000, 100);
    // A CPU of -1 is written as that number, not as "not reported".
    single.readings.cpuAtEnd = -1;
    // The values differ from one another, so two members written in each other's place would show.
    single.readings.work = CopyWork{1, 2, 3, 4, 5, 6, 7, 0};
    RunReport run;
    run.baseline = baselineOf({single});
    // The same copy now stands in three places, as the baseline's run, as the single run and as
    // the step's run, each at its own depth.
    run.steps = {{stepFigures(2207, {2207}), {single}}};
    run.noiseReasons = {"a reason"};

    // The build's strings may hold characters that JSON escapes, so the library supplies the
    // quotes and the escapes.
    const auto quoted = [](const std::string& text) { return Json(text).dump(); };
    // Indented as it stands under "single", with its members at four spaces and its closing brace
    // at two. The first line carries no indent, since the text before it supplies that.
    const std::string copy =
        "{\n"
        "    \"copy\": 1,\n"
        "    \"cpu\": 17,\n"
        "    \"cpu_at_start\": 17,\n"
        "    \"cpu_at_end\": -1,\n"
        "    \"start_us\": 1000,\n"
        "    \"end_us\": 3207,\n"
        "    \"figure_us\": 2207,\n"
        "    \"kernel_us\": [100, 100, 100, 100, 100, 107, 100, 100, 100, 100, 100, 100, 100, "
        "100, 100, 100, 100, 100, 100, 100, 100, 100],\n"
        "    \"clock_mhz_before\": 4505.2,\n"
        "    \"clock_mhz_after\": \"not reported\",\n"
        "    \"cpu_time_us\": 0,\n"
        "    \"work\": {\"element_reads\": 1, \"element_writes\": 2, \"read_bytes\": 3, "
        "\"written_bytes\": 4, \"heap_allocations\": 5, \"heap_releases\": 6, "
        "\"requested_bytes\": 7, \"blocks_live\": 0}\n"
        "  }";
    // The same copy as a run of the baseline, two levels down, and of the
    // step, three.
    const auto deeper = [](std::string text, const char* indent) {
        // The indent goes in after each line break, so the first line stays as it is. The search
        // goes on from just past the break and runs over the inserted indent, which therefore must
        // hold no line break itself, or the loop would not end.
        for (std::size_t at = text.find('\n'); at != std::string::npos;
             at = text.find('\n', at + 1)) {
            text.insert(at + 1, indent);
        }
        return text;
    };
    // Four more spaces put the closing brace at six, in line with the opening one in the
    // baseline's list; the six added for the step put it at eight.
    const std::string baselineRun = deeper(copy, "    ");
    const std::string stepRun = deeper(copy, "      ");
    // The places after the point differ by kind: one for clocks, two for the load and the
    // percentages, four for the throughput. With one copy as fast as the single run, the
    // throughput is 2207 / 2207 = 1.0000 and the share 100.00.
    const std::string expected =
        "{\n"
        "  \"program\": \"tevu-rate\",\n"
        "  \"format\": 2,\n"
        "  \"noisy\": true,\n"
        "  \"noise_reasons\": [\n"
        "    \"a reason\"\n"
        "  ],\n"
        "  \"context\": {\n"
        "    \"date\": \"2026-11-01T02:11:38+01:00\",\n"
        "    \"host_name\": \"box\",\n"
        "    \"scheduler\": {\"name\": \"slurm\", \"node_name\": \"node2\", \"job_id\": \"17\", "
        "\"step_id\": \"not reported\"},\n"
        "    \"cpu\": \"AMD EPYC\",\n"
        "    \"tevu_version\": " +
        quoted(tevu::tevuVersion()) +
        ",\n"
        "    \"compiler\": " +
        quoted(tevu::compilerDescription()) +
        ",\n"
        "    \"build_type\": " +
        quoted(tevu::buildType()) +
        ",\n"
        "    \"build_flags\": " +
        quoted(tevu::buildFlags()) +
        ",\n"
        "    \"ext80\": " +
        quoted(tevu::ext80Backend()) +
        ",\n"
        "    \"affinity_mask\": [0, 17],\n"
        "    \"per_core\": true,\n"
        "    \"sweep\": false,\n"
        "    \"machine_state\": {\n"
        "      \"hypervisor\": true,\n"
        "      \"before\": {\"load_average\": 0.50, \"runnable_tasks\": 3, \"governor\": "
        "\"performance\", \"boost\": false},\n"
        "      \"after\": {\"load_average\": \"not reported\", \"runnable_tasks\": \"not "
        "reported\", "
        "\"governor\": \"not reported\", \"boost\": \"not reported\"},\n"
        "      \"steal_percent\": \"not reported\",\n"
        "      \"cpus\": [\n"
        "        {\"cpu\": 0, \"steal_percent\": 10.00},\n"
        "        {\"cpu\": 17, \"steal_percent\": \"not reported\"}\n"
        "      ]\n"
        "    }\n"
        "  },\n"
        "  \"kernels\": [\"01_shift/int16\", \"02_shift/int32\", \"03_shift/long32\", "
        "\"04_shift/int64\", \"05_store/int16\", \"06_store/int32\", \"07_store/long32\", "
        "\"08_store/int64\", \"09_arith/int16\", \"10_arith/int32\", \"11_arith/long32\", "
        "\"12_arith/int64\", \"13_arith/float32\", \"14_arith/float64\", \"15_arith/ext80\", "
        "\"16_alloc/int16\", \"17_alloc/int32\", \"18_alloc/long32\", \"19_alloc/int64\", "
        "\"20_alloc/float32\", \"21_alloc/float64\", \"22_alloc/ext80\"],\n"
        "  \"baseline\": {\n"
        "    \"runs\": [\n"
        "      " +
        baselineRun +
        "\n"
        "    ],\n"
        "    \"median_us\": 2207,\n"
        "    \"spread_percent\": 0.00\n"
        "  },\n"
        "  \"single\": " +
        copy +
        ",\n"
        "  \"steps\": [\n"
        "    {\n"
        "      \"copies\": 1,\n"
        "      \"slowest_us\": 2207,\n"
        "      \"median_us\": 2207,\n"
        "      \"fastest_us\": 2207,\n"
        "      \"throughput\": 1.0000,\n"
        "      \"share_percent\": 100.00,\n"
        "      \"spread_percent\": 0.00,\n"
        "      \"runs\": [\n"
        "        " +
        stepRun +
        "\n"
        "      ]\n"
        "    }\n"
        "  ]\n"
        "}\n";
    // The comparison takes in the line break after the last brace, so the report has to end with
    // one.
    EXPECT_EQ(jsonReport(context, run), expected);

    // With no step, the list of steps still opens and closes on lines of
    // its own, as the list of reasons does with none.
    run.steps.clear();
    run.noiseReasons.clear();
    const std::string alone = jsonReport(context, run);
    EXPECT_NE(alone.find("  \"noisy\": false,\n  \"noise_reasons\": [\n  ],\n"), std::string::npos)
        << alone;
    // The first brace closes "single", so this also shows that the list of steps comes directly
    // after it and is the last member.
    const std::string end = "  },\n  \"steps\": [\n  ]\n}\n";
    // With a shorter report the subtraction below would wrap round to a huge position and substr
    // would throw.
    ASSERT_GT(alone.size(), end.size());
    EXPECT_EQ(alone.substr(alone.size() - end.size()), end);
}

// Names as the system gives them, which need not be UTF-8, and figures that
// are not finite still make a report that a strict reader takes: each byte
// outside UTF-8 as U+FFFD, each figure JSON cannot hold as null.
TEST(JsonReport, IsValidJsonWhateverTheHostNameAndTheFigures)
{
    RunContext context;
    // The byte e9 opens a longer sequence in UTF-8, but the hyphen cannot continue one, so that
    // byte alone is invalid. The hyphen also ends the hex escape, which would otherwise take in
    // further hex digits.
    context.hostName = "caf\xe9-\xc3\xa9";  // Latin-1, then UTF-8
    context.cpu = "\xff";
    const CopyRecord single = copyOn(1, 0, 1000, 100);
    StepReport step{stepFigures(2207, {2207}), {single}};
    // Set after stepFigures has run, so that the two figures are not finite whatever it worked
    // out.
    step.figures.throughput = std::numeric_limits<double>::quiet_NaN();
    step.figures.sharePercent = std::numeric_limits<double>::infinity();
    RunReport run;
    run.baseline = baselineOf({single});
    run.steps = {step};

    const std::string text = jsonReport(context, run);
    // The parser refuses broken UTF-8 and bare words such as nan, so parsing at all is the main
    // check here.
    const Json report = Json::parse(text, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << text;
    // One bad byte becomes one replacement character; the hyphen after it and the valid letter at
    // the end are kept.
    EXPECT_EQ(report.at("context").at("host_name").get<std::string>(), "caf\xef\xbf\xbd-\xc3\xa9");
    EXPECT_EQ(report.at("context").at("cpu").get<std::string>(), "\xef\xbf\xbd");
    // The keys stay in place with null as their value, so a reader finds the same members in every
    // step.
    EXPECT_TRUE(report.at("steps").at(0).at("throughput").is_null()) << text;
    EXPECT_TRUE(report.at("steps").at(0).at("share_percent").is_null()) << text;
}

// The scheduler's node name, from the variables each scheduler sets, and
// as the report gives it: null when no scheduler started the run.
TEST(JsonReport, NamesTheSchedulersNodeBesideTheHost)
{
    using Variables = std::map<std::string, std::string>;
    struct Case {
        const char* what;
        Variables variables;
        const char* scheduler;  // the context's "scheduler", as JSON
    };
    // The expected text has its keys in alphabetical order because the library sorts them when it
    // dumps a parsed object; the report itself writes "name" first. The rows fix the choice: Slurm
    // wins over Kubernetes, NODE_NAME counts only with KUBERNETES_SERVICE_HOST beside it, and an
    // empty Slurm node name is treated as none.
    const Case cases[] = {
        {"no scheduler", {{"HOSTNAME", "box"}}, "null"},
        {"a Slurm step",
         {{"SLURMD_NODENAME", "node2"}, {"SLURM_JOB_ID", "17"}, {"SLURM_STEP_ID", "0"}},
         R"({"job_id":"17","name":"slurm","node_name":"node2","step_id":"0"})"},
        {"a Slurm batch script without a step",
         {{"SLURMD_NODENAME", "node3"}, {"SLURM_JOB_ID", "9"}},
         R"({"job_id":"9","name":"slurm","node_name":"node3","step_id":"not reported"})"},
        {"Slurm before a pod's node name",
         {{"SLURMD_NODENAME", "node1"},
          {"SLURM_JOB_ID", "4"},
          {"SLURM_STEP_ID", "2"},
          {"NODE_NAME", "kube-7"},
          {"KUBERNETES_SERVICE_HOST", "10.0.0.1"}},
         R"({"job_id":"4","name":"slurm","node_name":"node1","step_id":"2"})"},
        {"a Kubernetes pod",
         {{"NODE_NAME", "kube-7"}, {"KUBERNETES_SERVICE_HOST", "10.0.0.1"}},
         R"({"name":"kubernetes","node_name":"kube-7"})"},
        {"a NODE_NAME outside a pod", {{"NODE_NAME", "agent-3"}}, "null"},
        {"an empty Slurm node name", {{"SLURMD_NODENAME", ""}, {"SLURM_JOB_ID", "4"}}, "null"},
    };
    for (const Case& c : cases) {
        // Stands in for getenv: a null pointer for a variable that is not set, and an empty string
        // for one that is set but empty. The real environment plays no part, so the test gives the
        // same result inside a scheduler's job. The pointers refer to strings in the table, which
        // outlives the loop.
        const auto lookup = [&](const char* name) -> const char* {
            const auto found = c.variables.find(name);
            return found == c.variables.end() ? nullptr : found->second.c_str();
        };
        RunContext context;
        context.hostName = "box";
        context.scheduler = schedulerFromEnvironment(lookup);
        // A baseline of one run and no steps is enough for a report whose context alone is looked
        // at.
        RunReport run;
        run.baseline = baselineOf({copyOn(1, 0, 1000, 100)});
        const Json report = Json::parse(jsonReport(context, run), nullptr, false);
        ASSERT_FALSE(report.is_discarded()) << c.what;
        EXPECT_EQ(report.at("context").at("scheduler").dump(), c.scheduler) << c.what;
        // The scheduler's node name stands beside the host name and does not replace it.
        EXPECT_EQ(report.at("context").at("host_name").get<std::string>(), "box") << c.what;
    }
}

}  // namespace
