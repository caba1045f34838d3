// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The report line's figure: every unsigned 64-bit value in full decimal, on
// every target, including those whose long is 32 bits (Windows).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/output.hpp"
#include "support/captured_output.hpp"

namespace {

struct ReportCase {
    const char* what;
    std::uint64_t microseconds;
    const char* line;
};

const ReportCase reportCases[] = {
    {"zero", 0, "time consumption: 0\n"},
    {"largest 32-bit value", 4294967295u, "time consumption: 4294967295\n"},
    {"2^32, where a 32-bit conversion wraps to 0", 4294967296u, "time consumption: 4294967296\n"},
    {"above 2^32 with low bits set", 1234567890123u, "time consumption: 1234567890123\n"},
    {"2^63, where a signed conversion turns negative", 9223372036854775808u,
     "time consumption: 9223372036854775808\n"},
    {"largest 64-bit value", 18446744073709551615u, "time consumption: 18446744073709551615\n"},
};

// The captured text without the carriage returns of a text-mode stream.
std::string withoutCarriageReturns(std::string text)
{
    std::erase(text, '\r');
    return text;
}

TEST(Output, TheReportWritesTheFigureAsAnUnsigned64BitDecimal)
{
    for (const ReportCase& c : reportCases) {
        tevu::testing::startCapture(tevu::testing::Stream::output);
        tevu::writeReport(c.microseconds);
        const int status = tevu::finishOutput();
        const std::string written =
            withoutCarriageReturns(tevu::testing::finishCapture(tevu::testing::Stream::output));
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(written, c.line) << c.what;
    }
}

}  // namespace
