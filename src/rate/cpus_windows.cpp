// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The CPUs on Windows: the process's affinity mask, which covers the 64
// logical processors of its processor group at most; the cores of
// GetLogicalProcessorInformationEx; SetProcessAffinityMask with
// SetThreadAffinityMask; GetCurrentProcessorNumber.

#include <windows.h>

#include <map>
#include <vector>

#include "rate/cpus.hpp"
#include "rate/windows_error.hpp"

namespace tevu {

namespace {

// The width of an affinity mask in bits; it ends the loops over mask bits and keeps the shift in
// pinToCpu below the width of the type.
constexpr std::uint32_t maskBits = sizeof(DWORD_PTR) * 8;

// Each logical processor of the process's group with its core's lowest
// processor; empty where Windows does not say.
std::map<std::uint32_t, std::uint32_t> coresOfGroup(WORD group)
{
    std::map<std::uint32_t, std::uint32_t> cores;
    DWORD length = 0;
    // The first call has no buffer: it fails, but sets `length` to the bytes needed, so its result
    // is not looked at.
    GetLogicalProcessorInformationEx(RelationProcessorCore, nullptr, &length);
    if (length == 0) {
        return cores;
    }
    std::vector<char> buffer(length);
    auto* first = reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data());
    if (GetLogicalProcessorInformationEx(RelationProcessorCore, first, &length) == FALSE) {
        return cores;
    }
    // The records vary in size, so the walk steps by each entry's own Size rather than by the size
    // of the struct.
    for (DWORD offset = 0; offset < length;) {
        const auto* entry = reinterpret_cast<const SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(
            buffer.data() + offset);
        for (WORD k = 0; k < entry->Processor.GroupCount; ++k) {
            const GROUP_AFFINITY& affinity = entry->Processor.GroupMask[k];
            // Processor numbers start again at 0 in each group, so another group's mask would mix
            // in foreign processors. An empty mask has no lowest bit for the search below to stop
            // at.
            if (affinity.Group != group || affinity.Mask == 0) {
                continue;
            }
            std::uint32_t lowest = 0;
            while ((affinity.Mask >> lowest & 1) == 0) {
                ++lowest;
            }
            // Mask 0b1100 has lowest 2, so cores[2] and cores[3] both become 2: siblings share
            // that number.
            for (std::uint32_t cpu = lowest; cpu < maskBits; ++cpu) {
                if ((affinity.Mask >> cpu & 1) != 0) {
                    cores[cpu] = lowest;
                }
            }
        }
        offset += entry->Size;
    }
    return cores;
}

}  // namespace

bool readAffinityMask(AffinityMask& mask, std::string& error)
{
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) == FALSE) {
        error = windowsErrorText(GetLastError());
        return false;
    }
    // There is room for one group; where the call fails, as it does for a process in several
    // groups, group 0 is used.
    USHORT groups[1] = {0};
    USHORT groupCount = 1;
    WORD group = 0;
    if (GetProcessGroupAffinity(GetCurrentProcess(), &groupCount, groups) != FALSE &&
        groupCount >= 1) {
        group = groups[0];
    }
    const std::map<std::uint32_t, std::uint32_t> cores = coresOfGroup(group);
    mask.cpus.clear();
    mask.topologyKnown = true;
    for (std::uint32_t cpu = 0; cpu < maskBits; ++cpu) {
        if ((processMask >> cpu & 1) == 0) {
            continue;
        }
        const auto found = cores.find(cpu);
        mask.topologyKnown = mask.topologyKnown && found != cores.end();
        mask.cpus.push_back({cpu, found != cores.end() ? found->second : cpu});
    }
    // One processor without a core drops the cores found for the others too, since topologyKnown
    // false promises that each CPU is its own core.
    if (!mask.topologyKnown) {
        for (MaskCpu& entry : mask.cpus) {
            entry.core = entry.cpu;
        }
    }
    return true;
}

bool pinToCpu(std::uint32_t cpu, std::string& error)
{
    if (cpu >= maskBits) {
        error = windowsErrorText(ERROR_INVALID_PARAMETER);
        return false;
    }
    const DWORD_PTR only = DWORD_PTR{1} << cpu;
    // SetThreadAffinityMask returns the previous mask, so 0 means failure. When the process call
    // fails the thread call is skipped, and GetLastError still tells of the failed one.
    if (SetProcessAffinityMask(GetCurrentProcess(), only) == FALSE ||
        SetThreadAffinityMask(GetCurrentThread(), only) == 0) {
        error = windowsErrorText(GetLastError());
        return false;
    }
    return true;
}

std::int32_t currentCpu() { return static_cast<std::int32_t>(GetCurrentProcessorNumber()); }

std::uint64_t threadCpuMicroseconds()
{
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user) == FALSE) {
        return 0;
    }
    // Both in units of 100 ns.
    const auto ticks = [](const FILETIME& time) {
        return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
    };
    // Ten ticks make a microsecond: 20000 kernel and 5009 user ticks give 2500, rounded down once,
    // after the sum.
    return (ticks(kernel) + ticks(user)) / 10u;
}

std::string hostName()
{
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    // `size` goes in as the buffer's size and comes out as the name's length without its
    // terminator.
    if (GetComputerNameA(name, &size) == FALSE || size == 0) {
        return "not reported";
    }
    return std::string(name, size);
}

}  // namespace tevu
