// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The CPUs on Linux: the affinity mask of sched_getaffinity, the cores of
// the kernel's topology files, sched_setaffinity and sched_getcpu.

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "rate/cpus.hpp"
#include "rate/sysfs_topology.hpp"
#include "rate/system_root.hpp"

namespace tevu {

namespace {

// A CPU set of the C library's dynamic form, for CPU numbers below `count`.
class CpuSet {
public:
    explicit CpuSet(std::uint32_t count) : set_(CPU_ALLOC(count)), bytes_(CPU_ALLOC_SIZE(count))
    {
        if (set_ != nullptr) {
            CPU_ZERO_S(bytes_, set_);
        }
    }
    CpuSet(const CpuSet&) = delete;
    CpuSet& operator=(const CpuSet&) = delete;
    ~CpuSet() { CPU_FREE(set_); }

    cpu_set_t* get() const { return set_; }
    std::size_t bytes() const { return bytes_; }

private:
    cpu_set_t* set_;
    std::size_t bytes_;
};

}  // namespace

bool readAffinityMask(AffinityMask& mask, std::string& error)
{
    // The kernel refuses a set smaller than its own CPU count with EINVAL:
    // the set grows until the mask fits.
    for (std::uint32_t count = 1024; count <= (1u << 22); count *= 2) {
        const CpuSet set{count};
        if (set.get() == nullptr) {
            error = std::strerror(ENOMEM);
            return false;
        }
        if (sched_getaffinity(0, set.bytes(), set.get()) != 0) {
            if (errno == EINVAL) {
                continue;
            }
            error = std::strerror(errno);
            return false;
        }
        std::vector<std::uint32_t> cpus;
        for (std::uint32_t cpu = 0; cpu < set.bytes() * 8; ++cpu) {
            if (CPU_ISSET_S(cpu, set.bytes(), set.get())) {
                cpus.push_back(cpu);
            }
        }
        mask.cpus =
            coresFromSysfs(rate::systemRoot() + "sys/devices/system/cpu", cpus, mask.topologyKnown);
        return true;
    }
    error = "the kernel's CPU set is larger than 4194304 CPUs";
    return false;
}

bool pinToCpu(std::uint32_t cpu, std::string& error)
{
    const CpuSet set{cpu + 1};
    if (set.get() == nullptr) {
        error = std::strerror(ENOMEM);
        return false;
    }
    CPU_SET_S(cpu, set.bytes(), set.get());
    if (sched_setaffinity(0, set.bytes(), set.get()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

std::int32_t currentCpu() { return sched_getcpu(); }

std::uint64_t threadCpuMicroseconds()
{
    timespec time{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time) != 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(time.tv_sec) * 1000000u +
           static_cast<std::uint64_t>(time.tv_nsec) / 1000u;
}

std::string hostName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
        return "not reported";
    }
    return name;
}

}  // namespace tevu
