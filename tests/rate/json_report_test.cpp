// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The JSON report: valid JSON whatever the names in it hold, in the format
// that docs/tevu-rate.md gives, with every figure from the copies' readings.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "describe/build.hpp"
#include "rate/json_report.hpp"
#include "support/json.hpp"

namespace {

using namespace tevu::rate;
using tevu::testing::Json;
using tevu::testing::parseJson;

// Builds copy records whose stamps follow a simple formula, has jsonReport write them, and parses
// the text back to compare each value with one worked out from that formula. The escaping of
// strings is tested first by itself, then again through a host name that needs it. The figures
// passed to stepFigures are written by hand and must agree with the stamps that copyOn makes, so a
// change to one needs a change to the other.
CopyRecord copyOn(std::uint32_t copy, std::uint32_t cpu, std::uint64_t start, std::uint64_t step)
{
    CopyRecord record{copy, cpu, {}};
    record.readings.cpuAtStart = static_cast<std::int32_t>(cpu);
    record.readings.cpuAtEnd = static_cast<std::int32_t>(cpu);
    for (std::uint32_t k = 0; k < stampCount; ++k) {
        // The extra 7 from stamp 6 on lengthens kernel 5 alone, the gap between stamps 5 and 6.
        // With start 5003 and step 120 these are 5603 and 5730, so 127, which shows up any shift
        // in the kernels' order.
        record.readings.stamps[k] = start + k * step + (k > 5 ? 7 : 0);
    }
    return record;
}

TEST(JsonReport, StringsAreEscapedAsJsonRequires)
{
    EXPECT_EQ(jsonString("plain"), "\"plain\"");
    EXPECT_EQ(jsonString("a \"quoted\" \\ path"), "\"a \\\"quoted\\\" \\\\ path\"");
    // Control characters take the six-character form, even the tab and the newline, for which JSON
    // also has short escapes.
    EXPECT_EQ(jsonString(std::string{"tab\there\nnew\x01"}), "\"tab\\u0009here\\u000anew\\u0001\"");
    // The two UTF-8 bytes of the accented letter pass through unchanged.
    EXPECT_EQ(jsonString("caf\xc3\xa9"), "\"caf\xc3\xa9\"");
    EXPECT_EQ(jsonString(""), "\"\"");
}

TEST(JsonReport, HoldsTheContextTheKernelsAndEveryCopyOfEveryStep)
{
    RunContext context;
    context.date = "2026-11-01T02:11:38+01:00";
    // The quotes and the newline would make the report unparsable if this string were written
    // without escaping.
    context.hostName = "a \"host\"\n";
    context.cpu = "AMD EPYC";
    context.affinityMask = {0, 1, 2};
    context.sweep = true;
    // Its figure is 22 x 100 + 7 = 2207, the number given to stepFigures below.
    const CopyRecord single = copyOn(1, 0, 1000, 100);
    std::vector<StepReport> steps;
    steps.push_back({stepFigures(2207, {2207}), {single}});
    // Figures 22 x 110 + 7 = 2427 and 22 x 120 + 7 = 2647; the different starts and CPUs tell the
    // two records apart.
    const std::vector<CopyRecord> two = {copyOn(1, 0, 5000, 110), copyOn(2, 1, 5003, 120)};
    steps.push_back({stepFigures(2207, {2427, 2647}), two});

    const std::string text = jsonReport(context, single, steps);
    const auto parsed = parseJson(text);
    // Must stop the test here, since the next line dereferences the result.
    ASSERT_TRUE(parsed) << text;
    const Json& report = *parsed;
    EXPECT_EQ(report["program"].text, "tevu-rate");
    EXPECT_EQ(report["format"].asUnsigned(), 1u);

    const Json& c = report["context"];
    EXPECT_EQ(c["date"].text, context.date);
    EXPECT_EQ(c["host_name"].text, context.hostName);
    EXPECT_EQ(c["cpu"].text, "AMD EPYC");
    EXPECT_EQ(c["tevu_version"].text, tevu::tevuVersion());
    EXPECT_EQ(c["compiler"].text, tevu::compilerDescription());
    EXPECT_EQ(c["build_type"].text, tevu::buildType());
    EXPECT_EQ(c["build_flags"].text, tevu::buildFlags());
    EXPECT_EQ(c["ext80"].text, tevu::ext80Backend());
    ASSERT_EQ(c["affinity_mask"].size(), 3u);
    EXPECT_EQ(c["affinity_mask"][2].asUnsigned(), 2u);
    EXPECT_FALSE(c["per_core"].boolean);
    // The kind is checked as well, so that false has to be written as a JSON boolean.
    EXPECT_EQ(c["per_core"].kind, Json::Kind::boolean);
    EXPECT_TRUE(c["sweep"].boolean);

    const Json& kernels = report["kernels"];
    ASSERT_EQ(kernels.size(), 22u);
    // Samples at the first, eighth, fifteenth and last place: a name's number is its index plus
    // one.
    EXPECT_EQ(kernels[0].text, "01_shift/int16");
    EXPECT_EQ(kernels[7].text, "08_store/int64");
    EXPECT_EQ(kernels[14].text, "15_arith/ext80");
    EXPECT_EQ(kernels[21].text, "22_alloc/ext80");

    EXPECT_EQ(report["single"]["figure_us"].asUnsigned(), 2207u);
    const Json& stepList = report["steps"];
    ASSERT_EQ(stepList.size(), 2u);
    EXPECT_EQ(stepList[0]["copies"].asUnsigned(), 1u);
    EXPECT_EQ(stepList[0]["runs"][0]["start_us"].asUnsigned(), 1000u);
    const Json& step = stepList[1];
    EXPECT_EQ(step["copies"].asUnsigned(), 2u);
    EXPECT_EQ(step["slowest_us"].asUnsigned(), 2647u);
    // The mean of the two figures, (2427 + 2647) / 2.
    EXPECT_EQ(step["median_us"].asUnsigned(), 2537u);
    EXPECT_EQ(step["fastest_us"].asUnsigned(), 2427u);
    // Compared as text, so the number of decimals is part of the format: four here and two for the
    // share, where 83.377... becomes 83.38.
    EXPECT_EQ(step["throughput"].text, "1.6675");  // 2 x 2207 / 2647 = 1.66755...
    EXPECT_EQ(step["share_percent"].text, "83.38");
    ASSERT_EQ(step["runs"].size(), 2u);
    const Json& second = step["runs"][1];
    EXPECT_EQ(second["copy"].asUnsigned(), 2u);
    EXPECT_EQ(second["cpu"].asUnsigned(), 1u);
    EXPECT_EQ(second["cpu_at_start"].asUnsigned(), 1u);
    EXPECT_EQ(second["cpu_at_end"].asUnsigned(), 1u);
    EXPECT_EQ(second["start_us"].asUnsigned(), 5003u);
    EXPECT_EQ(second["end_us"].asUnsigned(), 5003u + 22 * 120 + 7);
    EXPECT_EQ(second["figure_us"].asUnsigned(), 22u * 120 + 7);
    const Json& times = second["kernel_us"];
    ASSERT_EQ(times.size(), 22u);
    std::uint64_t sum = 0;
    for (std::size_t k = 0; k < times.size(); ++k) {
        EXPECT_EQ(times[k].asUnsigned(), k == 5 ? 127u : 120u) << "kernel " << k;
        sum += times[k].asUnsigned();
    }
    // 21 x 120 + 127 = 2647: the kernels' times leave no gap between start and end.
    EXPECT_EQ(sum, second["figure_us"].asUnsigned());
    EXPECT_FALSE(second.has("work")) << "a report of uncounted copies carries counted work";
}

}  // namespace
