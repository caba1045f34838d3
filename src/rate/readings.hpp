// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kernels/battery.hpp"
#include "rate/copy_work.hpp"

namespace tevu::rate {

// A clock reading before the first kernel, one after each kernel.
constexpr std::uint32_t stampCount = batteryLength + 1;

// What one copy measured, as it reads it itself: the CPU it ran on just
// before its first kernel and just after its last, its clock readings as
// whole microseconds of the monotonic clock, and its CPU's clock estimated
// just before and just after the battery, outside the timed interval, in
// kHz (0 where the platform cannot tell), and the CPU time the copy had in
// its timed interval (its thread's, in microseconds): as long as its figure
// when nothing else shared its CPU.
struct Readings {
    std::int32_t cpuAtStart = -1;
    std::int32_t cpuAtEnd = -1;
    std::array<std::uint64_t, stampCount> stamps{};
    std::uint64_t clockKHzBefore = 0;
    std::uint64_t clockKHzAfter = 0;
    std::uint64_t cpuTimeUs = 0;
    std::optional<CopyWork> work;
};

// The copy's figure: microseconds from its first reading to its last,
// modulo 2^64, as tevu's timeDiff takes them.
constexpr std::uint64_t figureOf(const Readings& readings)
{
    return readings.stamps[stampCount - 1] - readings.stamps[0];
}

// Kernel `index`'s own time, from the reading before it to the one after.
constexpr std::uint64_t kernelTimeOf(const Readings& readings, std::uint32_t index)
{
    return readings.stamps[index + 1] - readings.stamps[index];
}

// The lines a copy sends its supervisor: "readings CPU CPU STAMP...",
// "clock KHZ KHZ", "cputime US" and, where the work was counted, "work COUNT...".
std::string formatReadings(const Readings& readings);

// Reads exactly what formatReadings writes (a carriage return before each
// line end allowed); false for anything else.
bool parseReadings(std::string_view text, Readings& readings);

}  // namespace tevu::rate
