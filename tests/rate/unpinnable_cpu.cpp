// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// tevu_rate_standin on Linux is linked with -Wl,--wrap=sched_setaffinity, so
// that every copy's pinning passes here first: each copy leaves pinned-PID in
// the trace folder (TEVU_STANDIN_TRACE) before it is released, and
// TEVU_STANDIN_UNPINNABLE_CPU=C makes the kernel refuse CPU C, as it refuses
// a CPU gone offline.

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int __real_sched_setaffinity(pid_t pid, std::size_t size, const cpu_set_t* set);

extern "C" int __wrap_sched_setaffinity(pid_t pid, std::size_t size, const cpu_set_t* set)
{
    if (const char* folder = std::getenv("TEVU_STANDIN_TRACE")) {
        std::ofstream{std::string{folder} + "/pinned-" + std::to_string(getpid())} << "\n";
    }
    const char* unpinnable = std::getenv("TEVU_STANDIN_UNPINNABLE_CPU");
    if (unpinnable != nullptr) {
        const auto cpu = static_cast<std::size_t>(std::strtoul(unpinnable, nullptr, 10));
        if (cpu < size * 8 && CPU_ISSET_S(cpu, size, set)) {
            errno = EINVAL;
            return -1;
        }
    }
    return __real_sched_setaffinity(pid, size, set);
}
