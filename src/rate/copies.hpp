// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tevu {

// tevu-rate's copies: one process per copy, started together, released
// together from one start barrier, each waited for.
//
// A copy's process runs a copy body, which reports to its supervisor in
// lines of text: "ready" once it is pinned and set up, then whatever it has
// measured. Whatever else the copy writes on its standard error (the
// kernels' own failure message, say) reaches the supervisor the same way.

// How one copy's process ended, and what it wrote after its "ready" line
// (or everything it wrote, when it never got that far).
struct CopyEnd {
    bool ready = false;   // it reported "ready"
    bool exited = false;  // it exited, with `status`; otherwise it was killed
    int status = 0;       // its exit status (Windows: its exit code)
    int signal = 0;       // POSIX: the signal that killed it
    std::string text;
};

enum class StepEnd {
    completed,    // every copy exited with status 0
    copyFailed,   // `failedCopy` failed: ended before "ready", exited non-zero or was killed
    startFailed,  // copy `failedCopy` could not be started, for `startError`
    interrupted,  // tevu-rate received `signal`
};

struct StepRun {
    StepEnd end = StepEnd::completed;
    std::vector<CopyEnd> copies;  // one per CPU given, in that order
    std::size_t failedCopy = 0;
    std::string startError;
    int signal = 0;
};

// The body of one copy, run in the copy's own process with its CPU; its
// result is the process's exit status.
using CopyBody = int (*)(std::uint32_t cpu);

// Runs one copy of `body` on each of `cpus` at once and reaps every one,
// through the supervisor (rate/copy_supervisor.hpp). Once the first copy
// fails (or a signal arrives) the others are ended rather than left to
// finish; in every case every copy started has been reaped (its process has
// ended and been waited for) when this returns. Standard output and error are flushed
// first, so that no copy inherits buffered output. From the first call on,
// SIGINT, SIGTERM and SIGHUP (on Windows, the console's Ctrl+C, Ctrl+Break
// and close) are caught, unless they were ignored when tevu-rate started, and
// end every copy.
StepRun runCopies(const std::vector<std::uint32_t>& cpus, CopyBody body);

// The signal caught since runCopies was first called, or 0.
int caughtSignal();

// A short name of a signal, for messages: "SIGINT", "signal 40".
std::string signalName(int signal);

// Ends tevu-rate as `signal` ends a process, so that its parent sees which
// signal (in a shell's terms, status 128 + the signal's number). On Windows
// the process ends with STATUS_CONTROL_C_EXIT.
[[noreturn]] void endBySignal(int signal);

// Windows starts each copy as the program itself again, with an internal
// argument: in such a process this runs `body` and gives its exit status in
// `status`. Elsewhere a copy is a fork, and this only returns false.
bool runAsCopy(int argc, char** argv, CopyBody body, int& status);

// In a copy's process: sends one line (with its line end) to the supervisor.
void sendToSupervisor(std::string_view line);

// In a copy's process: blocks until the supervisor releases the copies.
void waitForStart();

}  // namespace tevu
