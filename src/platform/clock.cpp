// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "platform/clock.hpp"

#include <chrono>

namespace tevu {

void readClock(TimeRecord& record)
{
    using std::chrono::duration_cast;
    using std::chrono::microseconds;
    using std::chrono::seconds;

    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    const auto whole = duration_cast<seconds>(sinceEpoch);
    const auto micros = duration_cast<microseconds>(sinceEpoch - whole);
    // The seconds field keeps the low 32 bits; interval arithmetic is modulo
    // 2^64 on the combined count, so only the difference matters.
    record.seconds = static_cast<std::uint32_t>(whole.count());
    record.microseconds = static_cast<std::int32_t>(micros.count());
}

}  // namespace tevu
