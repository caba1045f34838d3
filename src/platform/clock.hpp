// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

namespace tevu {

// One clock reading: whole seconds and the microseconds within that second.
struct TimeRecord {
    std::uint32_t seconds;
    std::int32_t microseconds;
};

// Fills `record` from the system's monotonic clock. A monotonic clock is never
// stepped or slewed backwards, so two readings always bound a real interval.
void readClock(TimeRecord& record);

}  // namespace tevu
