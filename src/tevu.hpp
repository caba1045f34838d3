// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

#include "platform/clock.hpp"

namespace tevu {

// A reading as one count of microseconds: seconds widened without sign,
// microseconds with their sign.
constexpr std::uint64_t totalMicroseconds(const TimeRecord& record)
{
    return std::uint64_t{record.seconds} * 1000000u +
           static_cast<std::uint64_t>(std::int64_t{record.microseconds});
}

// Microseconds from `start` to `end`, modulo 2^64.
constexpr std::uint64_t timeDiff(const TimeRecord& start, const TimeRecord& end)
{
    return totalMicroseconds(end) - totalMicroseconds(start);
}

}  // namespace tevu
