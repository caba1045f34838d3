// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// tevu_rate_standin on Linux is linked with -Wl,--wrap=sched_setaffinity, so
// that every copy's pinning passes here first. Each copy leaves pinned-PID in
// the trace folder (TEVU_STANDIN_TRACE) once pinned, holding its CPU and the
// monotonic clock's microseconds at that moment, before it can be released.
//   TEVU_STANDIN_UNPINNABLE_CPU=C  the kernel refuses CPU C, as it refuses a
//                                  CPU gone offline
//   TEVU_STANDIN_SLOW_CPU=C        pinning to CPU C takes 300 ms

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int __real_sched_setaffinity(pid_t pid, std::size_t size, const cpu_set_t* set);

namespace {

// The environment's CPU `name` when `set` holds it.
bool namesCpuOf(const char* name, std::size_t size, const cpu_set_t* set, long& cpu)
{
    const char* text = std::getenv(name);
    if (text == nullptr) {
        return false;
    }
    cpu = std::strtol(text, nullptr, 10);
    return cpu >= 0 && static_cast<std::size_t>(cpu) < size * 8 &&
           CPU_ISSET_S(static_cast<std::size_t>(cpu), size, set);
}

}  // namespace

extern "C" int __wrap_sched_setaffinity(pid_t pid, std::size_t size, const cpu_set_t* set)
{
    long cpu = -1;
    if (namesCpuOf("TEVU_STANDIN_UNPINNABLE_CPU", size, set, cpu)) {
        errno = EINVAL;
        return -1;
    }
    if (namesCpuOf("TEVU_STANDIN_SLOW_CPU", size, set, cpu)) {
        const timespec pause{0, 300000000};
        nanosleep(&pause, nullptr);
    }
    const int status = __real_sched_setaffinity(pid, size, set);
    if (const char* folder = std::getenv("TEVU_STANDIN_TRACE")) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const std::int64_t micros = std::int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
        std::ofstream{std::string{folder} + "/pinned-" + std::to_string(getpid())}
            << sched_getcpu() << " " << micros << "\n";
    }
    return status;
}
