// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tevu {

// One logical CPU and the physical core it belongs to: `core` is a number
// that the CPU shares with its SMT siblings and with no other CPU's core.
struct MaskCpu {
    std::uint32_t cpu;
    std::uint32_t core;
};

// The logical CPUs this process may run on, in ascending order. Where the
// system does not tell which CPUs share a core, `topologyKnown` is false and
// each CPU is a core of its own.
struct AffinityMask {
    std::vector<MaskCpu> cpus;
    bool topologyKnown = false;
};

// Reads the process's affinity mask and the cores of its CPUs. False, with
// the system's words in `error`, when the mask cannot be read.
bool readAffinityMask(AffinityMask& mask, std::string& error);

// Pins the caller to `cpu` alone: the calling thread, which is a copy's only
// one, and the whole process where the system has a process-wide mask
// (Windows). False, with the system's words in `error`, when the system
// refuses.
bool pinToCpu(std::uint32_t cpu, std::string& error);

// The logical CPU the caller is running on at this moment, or -1 where the
// system cannot say.
std::int32_t currentCpu();

// The CPU time the calling thread has had, in microseconds: what it ran,
// beside the wall-clock time it took. 0 where the system cannot say.
std::uint64_t threadCpuMicroseconds();

// The machine's name, or "not reported".
std::string hostName();

}  // namespace tevu
