// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// Starts the tevu program, or another of the build's programs, as a user
// starts it (through the cross target's emulator where there is one),
// collects what it writes and how it ended.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tevu::program {

struct RunResult {
    bool started = false;  // false when the program could not be started at all
    int status = -1;       // exit status, or -1 when the program did not exit normally
    int signal = 0;        // POSIX: the signal that ended the program, or 0
    std::string out;
    std::string err;
    // Monotonic clock from just before the program was started to just after
    // its exit was seen: the program's whole life as the caller saw it.
    std::chrono::steady_clock::duration wall{};
};

enum class StandardOutput {
    captured,    // a pipe the caller reads to its end
    unwritable,  // every write fails: /dev/full, or on Windows a pipe whose reader is gone
};

struct RunOptions {
    std::vector<std::string> arguments;
    StandardOutput output = StandardOutput::captured;
    // The process's address-space limit in bytes (POSIX systems only).
    std::optional<std::uint64_t> addressSpaceLimit;
    // The WebAssembly program's memory limit in bytes, which the WASI
    // runner (cmake/wasi-run.mjs) sets as the maximum of its linear memory.
    std::optional<std::uint64_t> wasiMemoryLimit;
    // The program with what starts it: the emulator's words, then the
    // program's path. Empty: tevu.
    std::vector<std::string> launch;
    // Variables added to the program's environment.
    std::vector<std::pair<std::string, std::string>> environment;
    // The CPUs the program may run on (its affinity mask); empty: those of
    // this process.
    std::vector<unsigned> cpus;
    // A file for the program's standard output instead of a pipe (POSIX
    // systems only): /dev/full, say.
    std::string outputFile;
    // POSIX: the program leads a process group of its own, as a shell's job
    // does, so that a signal can reach the whole group.
    bool ownProcessGroup = false;
    // POSIX: signals the program starts with ignored, as nohup starts one.
    std::vector<int> ignoredSignals;
};

RunResult runTevu(const RunOptions& options);

// A program started and not yet waited for: its process id, and what
// waitForProgram needs to collect its output and its end.
struct StartedProgram {
    bool started = false;
    unsigned long processId = 0;
    std::chrono::steady_clock::time_point startedAt{};
#if defined(_WIN32)
    void* process = nullptr;
    void* out = nullptr;
    void* err = nullptr;
#else
    int out = -1;
    int err = -1;
#endif
};

StartedProgram startProgram(const RunOptions& options);

// Reads the program's output to its end and waits for it.
RunResult waitForProgram(StartedProgram& program);

// The line end the program writes: its standard output is in text mode, which
// on Windows turns each "\n" into "\r\n".
#if defined(_WIN32)
inline constexpr const char* lineEnd = "\r\n";
#else
inline constexpr const char* lineEnd = "\n";
#endif

#if !defined(_WIN32)
// A run on a pseudo-terminal: the program's standard output and error are the
// terminal whose controlling side is `terminal`.
struct TerminalRun {
    int processId = -1;
    int terminal = -1;
};
TerminalRun startTevuOnTerminal();

// Waits for the program to end; its exit status, or -1 when it did not exit
// normally.
int waitForExit(int processId);

// True while the program has not ended yet.
bool stillRunning(int processId);
#endif

}  // namespace tevu::program
