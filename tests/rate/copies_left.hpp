// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// What tevu_rate_standin's copies leave behind them (standin_kernel.cpp,
// pinning_faults.cpp), and whether their processes still run.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tevu::testing {

// The CPUs this process may run on, ascending.
std::vector<unsigned> ownCpus();

struct CopyTrace {
    // Every copy's process id: those that pinned themselves (Linux) or
    // started their kernels, with what they left: "pinned", "started",
    // "finished".
    std::map<unsigned long, std::vector<std::string>> processes;
    std::size_t startedSingle = 0;            // copies that started as the single copy
    std::size_t startedStep = 0;              // copies that started after it
    std::size_t finished = 0;                 // copies that finished their kernels
    std::size_t finishedStep = 0;             // ... of them, copies of a step
    std::map<unsigned long, unsigned> cpuOf;  // each started copy's CPU, as it read it
    // Linux: when each copy was last pinned, in microseconds of the monotonic
    // clock, the clock of the reports' stamps.
    std::map<unsigned long, std::uint64_t> pinnedAt;
};

CopyTrace readCopyTrace(const std::filesystem::path& folder);

// True when process `processId` no longer runs: it is gone, or only waits to
// be reaped.
bool processEnded(unsigned long processId);

// Ends process `processId`: POSIX with `signal`, Windows with TerminateProcess
// and `signal` as its exit code.
void endProcess(unsigned long processId, int signal);

#if !defined(_WIN32)
// Sends `signal` to the process group that `leader` leads, as a terminal's
// Ctrl+C reaches every process of its foreground job.
void signalGroup(unsigned long leader, int signal);
#endif

}  // namespace tevu::testing
