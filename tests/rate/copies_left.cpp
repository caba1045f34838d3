// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "copies_left.hpp"

#include <cstdlib>
#include <fstream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tevu::testing {

// Reads back the files that copies of a program left in a folder, and asks the operating system
// about processes or ends them, through Windows or POSIX calls. readCopyTrace turns names of the
// form kind-processId, with the first two words of each file, into counts and maps keyed by
// process id. Those ids are what the process functions take. Nothing is kept between calls.
std::vector<unsigned> ownCpus()
{
    std::vector<unsigned> cpus;
#if defined(_WIN32)
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask);
    for (unsigned cpu = 0; cpu < sizeof processMask * 8; ++cpu) {
        if ((processMask >> cpu & 1) != 0) {
            cpus.push_back(cpu);
        }
    }
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        for (unsigned cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &set)) {
                cpus.push_back(cpu);
            }
        }
    }
#endif
    return cpus;
}

CopyTrace readCopyTrace(const std::filesystem::path& folder)
{
    CopyTrace trace;
    // With an error code, a folder that cannot be opened gives an iterator already at its end, so
    // the trace comes back empty instead of an exception being thrown.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator{folder, ignored}) {
        const std::string name = entry.path().filename().string();
        const std::size_t dash = name.find('-');
        if (dash == std::string::npos) {
            continue;
        }
        const std::string kind = name.substr(0, dash);
        // "started-123" gives the kind "started" and the process id 123.
        const unsigned long processId = std::strtoul(name.c_str() + dash + 1, nullptr, 10);
        trace.processes[processId].push_back(kind);
        std::ifstream file{entry.path()};
        unsigned cpu = 0;
        std::string when;
        file >> cpu >> when;
        if (kind == "pinned") {
            trace.pinnedAt[processId] = std::strtoull(when.c_str(), nullptr, 10);
        } else if (kind == "started") {
            trace.cpuOf[processId] = cpu;
            (when == "step" ? trace.startedStep : trace.startedSingle) += 1;
        } else if (kind == "finished") {
            ++trace.finished;
            trace.finishedStep += when == "step" ? 1 : 0;
        }
    }
    return trace;
}

bool processEnded(unsigned long processId)
{
#if defined(_WIN32)
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(processId));
    if (process == nullptr) {
        return true;
    }
    // A timeout of 0 only asks: a process handle is signalled once its process has ended.
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
#else
    // Signal 0 sends nothing and only checks that the process exists. A zombie still counts as
    // existing, hence the look at its state below.
    if (kill(static_cast<pid_t>(processId), 0) != 0 && errno == ESRCH) {
        return true;
    }
    // A zombie, which its new parent reaps when it gets to it.
    std::ifstream stat{"/proc/" + std::to_string(processId) + "/stat"};
    std::string line;
    std::getline(stat, line);
    // The program's name stands in parentheses and may hold ") " itself, so the last one is
    // searched for: "42 (a) b) Z 1" gives state Z.
    const std::size_t close = line.rfind(") ");
    return close != std::string::npos && close + 2 < line.size() &&
           (line[close + 2] == 'Z' || line[close + 2] == 'X');
#endif
}

void endProcess(unsigned long processId, int signal)
{
#if defined(_WIN32)
    const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(processId));
    if (process != nullptr) {
        TerminateProcess(process, static_cast<UINT>(signal));
        CloseHandle(process);
    }
#else
    kill(static_cast<pid_t>(processId), signal);
#endif
}

#if !defined(_WIN32)
// A negative id makes kill address the process group of that number.
void signalGroup(unsigned long leader, int signal) { kill(-static_cast<pid_t>(leader), signal); }
#endif

}  // namespace tevu::testing
