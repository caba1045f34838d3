// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "platform/output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tevu {

namespace {

// Buffers the run's lines in standard output and reports failures on standard error under one
// shared program name.
const char* programName = "tevu";

}  // namespace

// Only the pointer is kept, so the string must outlive every later message.
void setProgramName(const char* name) { programName = name; }

void writeBanner() { std::printf("tevu estimating...\n"); }

void writeReport(std::uint64_t elapsedMicroseconds)
{
    std::printf("time consumption: %llu\n", static_cast<unsigned long long>(elapsedMicroseconds));
}

int finishOutput()
{
    // An earlier failed write can leave ferror set while fflush succeeds; clearing errno keeps a
    // stale cause out of the message.
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        return 0;
    }
    const int cause = errno;
    std::fprintf(stderr, "%s: cannot write the report to standard output: %s\n", programName,
                 cause != 0 ? std::strerror(cause) : "write error");
    return 1;
}

void failRun(const char* message)
{
    std::fprintf(stderr, "%s: %s\n", programName, message);
    std::exit(1);
}

}  // namespace tevu
