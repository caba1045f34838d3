// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/copy.hpp"

#include <cmath>
#include <string>

#include "platform/clock.hpp"
#include "platform/clock_probe.hpp"
#include "platform/fp_env.hpp"
#include "rate/copies.hpp"
#include "rate/copy_kernel.hpp"
#include "rate/cpus.hpp"
#include "rate/readings.hpp"
#include "tevu.hpp"

namespace tevu::rate {

namespace {

// The CPU's clock in whole kHz, 0 where the platform cannot tell.
std::uint64_t clockKHz()
{
    const double mhz = estimateClockMHz();
    return mhz > 0 ? static_cast<std::uint64_t>(std::llround(mhz * 1000.0)) : 0;
}

}  // namespace

int runCopy(std::uint32_t cpu)
{
    std::string error;
    if (!pinToCpu(cpu, error)) {
        sendToSupervisor("cannot pin itself there: " + error + "\n");
        return 1;
    }
    const std::int32_t pinnedOn = currentCpu();
    if (pinnedOn != static_cast<std::int32_t>(cpu)) {
        sendToSupervisor("runs on CPU " + std::to_string(pinnedOn) + " after pinning itself\n");
        return 1;
    }
    setupFloatingPoint();
    // The clock before the battery is estimated before the copy says it is
    // ready: the copies of a step estimate theirs at the same time, each
    // with the others busy, and the start releases every copy straight into
    // its battery, so that the batteries start together whatever each
    // estimate took (a few milliseconds, many more under an emulator).
    Readings readings;
    readings.clockKHzBefore = clockKHz();
    sendToSupervisor("ready\n");
    waitForStart();

    readings.cpuAtStart = currentCpu();
    // The interval of tevu's own figure, with a reading between kernels.
    const std::uint64_t cpuTimeAtStart = threadCpuMicroseconds();
    TimeRecord stamp{};
    readClock(stamp);
    readings.stamps[0] = totalMicroseconds(stamp);
    for (std::uint32_t index = 0; index < batteryLength; ++index) {
        runCopyKernel(index);
        readClock(stamp);
        readings.stamps[index + 1] = totalMicroseconds(stamp);
    }
    readings.cpuTimeUs = threadCpuMicroseconds() - cpuTimeAtStart;
    readings.cpuAtEnd = currentCpu();
    readings.clockKHzAfter = clockKHz();
    readings.work = countedWork();

    const std::int32_t expected = static_cast<std::int32_t>(cpu);
    if (readings.cpuAtStart != expected || readings.cpuAtEnd != expected) {
        sendToSupervisor("ran its battery from CPU " + std::to_string(readings.cpuAtStart) +
                         " to CPU " + std::to_string(readings.cpuAtEnd) +
                         ", not on its own CPU: was it taken offline?\n");
        return 1;
    }
    sendToSupervisor(formatReadings(readings));
    return 0;
}

StepResult runStep(const std::vector<std::uint32_t>& cpus, bool single)
{
    return judgeStep(cpus, single, runCopies(cpus, runCopy));
}

}  // namespace tevu::rate
