// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// A short stand-in for the battery, linked into tevu_rate_standin in place of
// the real kernel (rate/copy_kernel.hpp), so that the tests can show the copy
// machinery in a fraction of a second, under qemu-user and wine too. Each
// "kernel" sleeps; the environment asks for the faults a test needs:
//   TEVU_STANDIN_KERNEL_US=N       each kernel sleeps N microseconds (2000)
//   TEVU_STANDIN_STEP_KERNEL_US=N  ... N in the copies that start after the
//                                  single copy's runs have finished (with a
//                                  trace)
//   TEVU_STANDIN_CPU_KERNEL_US=C:N[,C:N]...
//                                  ... N in a step's copy on CPU C (with a
//                                  trace), so that copies are slow or fast
//   TEVU_STANDIN_TRACE=FOLDER      each copy leaves started-PID ("CPU single"
//                                  or "CPU step") at its first kernel and
//                                  finished-PID (the same) after its last
//   TEVU_STANDIN_REFUSE_ON_CPU=C   the copy on CPU C runs the real first
//                                  kernel on a heap that refuses every block
//   TEVU_STANDIN_LEAVE_CPU=C:D     the copy on CPU C moves itself to CPU D
//                                  halfway through, as when C goes offline
//   TEVU_STANDIN_LOUD_CPU=C        the copy on CPU C writes a line and 1 MiB
//                                  on its standard error, more than any
//                                  pipe holds, and fails

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "kernels/battery.hpp"
#include "platform/output.hpp"
#include "rate/copy_kernel.hpp"
#include "rate/cpus.hpp"
#include "rate/figures.hpp"
#include "support/recording_heap.hpp"

namespace tevu::rate {

namespace {

long numberFromEnvironment(const char* name, long otherwise)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : otherwise;
}

unsigned long ownProcessId()
{
#if defined(_WIN32)
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

std::filesystem::path traceFolder()
{
    const char* text = std::getenv("TEVU_STANDIN_TRACE");
    return text != nullptr ? std::filesystem::path{text} : std::filesystem::path{};
}

void leaveTrace(const std::string& name, const std::string& content)
{
    const std::filesystem::path folder = traceFolder();
    if (!folder.empty()) {
        std::ofstream{folder / (name + "-" + std::to_string(ownProcessId()))} << content << "\n";
    }
}

// True once the single copy's runs have finished: the two of a run without
// --sweep, which is every run that asks for these sleeps and traces.
bool afterTheSingleCopy()
{
    const std::filesystem::path folder = traceFolder();
    if (folder.empty()) {
        return false;
    }
    std::size_t finished = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator{folder, ignored}) {
        if (entry.path().filename().string().rfind("finished-", 0) == 0) {
            ++finished;
        }
    }
    return finished >= baselineRunsFor(1);
}

// The sleep of the step's copy on `cpu` when TEVU_STANDIN_CPU_KERNEL_US
// names it, else `otherwise`.
long sleepOnCpu(long cpu, long otherwise)
{
    const char* entry = std::getenv("TEVU_STANDIN_CPU_KERNEL_US");
    while (entry != nullptr && *entry != '\0') {
        char* colon = nullptr;
        const long named = std::strtol(entry, &colon, 10);
        if (*colon != ':') {
            break;
        }
        char* end = nullptr;
        const long sleep = std::strtol(colon + 1, &end, 10);
        if (named == cpu) {
            return sleep;
        }
        entry = *end == ',' ? end + 1 : nullptr;
    }
    return otherwise;
}

}  // namespace

void runCopyKernel(std::uint32_t index)
{
    static long sleepMicroseconds = 0;
    static bool later = false;
    const long cpu = currentCpu();
    if (index == 0) {
        later = afterTheSingleCopy();
        sleepMicroseconds = numberFromEnvironment("TEVU_STANDIN_KERNEL_US", 2000);
        if (later) {
            sleepMicroseconds = sleepOnCpu(
                cpu, numberFromEnvironment("TEVU_STANDIN_STEP_KERNEL_US", sleepMicroseconds));
        }
        leaveTrace("started", std::to_string(cpu) + (later ? " step" : " single"));
        if (cpu == numberFromEnvironment("TEVU_STANDIN_REFUSE_ON_CPU", -1)) {
            testing::resetHeap(0, true);
            runKernel(batteryOrder[0]);
        }
        if (cpu == numberFromEnvironment("TEVU_STANDIN_LOUD_CPU", -1)) {
            std::fputs("tevu-rate: writes 1 MiB before it fails\n", stderr);
            const std::string noise(std::size_t{1} << 20, 'x');
            std::fputs(noise.c_str(), stderr);
            failRun("has written 1 MiB");
        }
    }
    if (index == batteryLength / 2) {
        const char* leave = std::getenv("TEVU_STANDIN_LEAVE_CPU");
        char* colon = nullptr;
        if (leave != nullptr && std::strtol(leave, &colon, 10) == cpu && *colon == ':') {
            std::string ignored;
            pinToCpu(static_cast<std::uint32_t>(std::strtoul(colon + 1, nullptr, 10)), ignored);
        }
    }
    std::this_thread::sleep_for(std::chrono::microseconds{sleepMicroseconds});
    if (index == batteryLength - 1) {
        leaveTrace("finished", std::to_string(cpu) + (later ? " step" : " single"));
    }
}

}  // namespace tevu::rate
