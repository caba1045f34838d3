// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The report's date: local time with its offset from UTC, in time zones of
// known offsets, across the day and the year.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "rate/run_context.hpp"

namespace {

// Sets TZ for the test and puts the one the process had back after it.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        const char* old = std::getenv("TZ");
        if (old != nullptr) {
            old_ = old;
        }
        set(zone);
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;
    ~TimeZone() { set(old_ ? old_->c_str() : nullptr); }

private:
    static void set(const char* zone)
    {
#if defined(_WIN32)
        _putenv_s("TZ", zone != nullptr ? zone : "");
        _tzset();
#else
        if (zone != nullptr) {
            setenv("TZ", zone, 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
#endif
    }

    std::optional<std::string> old_;
};

TEST(RunContext, TheDateIsLocalTimeWithItsOffsetFromUtc)
{
    struct Case {
        const char* zone;  // POSIX's form: the offset is west of UTC
        std::time_t moment;
        const char* date;
        bool rules;  // the zone has daylight saving rules, which Windows' TZ lacks
    };
    const Case cases[] = {
        {"UTC0", 1700000000, "2023-11-14T22:13:20+00:00", false},
        {"XYZ-5:30", 0, "1970-01-01T05:30:00+05:30", false},
        {"ABC3", 0, "1969-12-31T21:00:00-03:00", false},
        // A day ahead of UTC, and a year behind it.
        {"XYZ-14", 1700000000, "2023-11-15T12:13:20+14:00", false},
        {"ABC12", 1704067200, "2023-12-31T12:00:00-12:00", false},
        {"ABC-9:45", 1704067200, "2024-01-01T09:45:00+09:45", false},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1719792000, "2024-07-01T02:00:00+02:00", true},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1704067200, "2024-01-01T01:00:00+01:00", true},
    };
    for (const Case& c : cases) {
#if defined(_WIN32)
        if (c.rules) {
            continue;
        }
#endif
        const TimeZone zone{c.zone};
        EXPECT_EQ(tevu::rate::isoLocalTime(c.moment), c.date) << c.zone;
    }
}

}  // namespace
