// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// Runs the program with fork and exec: pipes for its output, /dev/full for an
// unwritable standard output, setrlimit for an address-space limit (the WASI
// runner's option for a WebAssembly program's memory), sched_setaffinity for
// its CPUs, and a pseudo-terminal for a run as on a terminal.

#include "program/run_tevu.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <string>

#include "program_under_test.hpp"

namespace tevu::program {

namespace {

// Replaces the forked child with the program and never returns. An empty launch means
// programLaunch, and only that default receives wasiMemoryLimit: with a launch of the caller's own
// the limit is not applied.
[[noreturn]] void execProgram(const std::vector<std::string>& launch, const RunOptions& options)
{
    std::vector<std::string> words = launch;
    if (words.empty()) {
        words.assign(std::begin(programLaunch), std::end(programLaunch));
        if (options.wasiMemoryLimit) {
            // The runner's option goes before the program, the launch's last word.
            words.insert(words.end() - 1,
                         "--memory-limit=" + std::to_string(*options.wasiMemoryLimit));
        }
    }
    words.insert(words.end(), options.arguments.begin(), options.arguments.end());
    // These pointers aim into the strings of words, so words must not change from here until the
    // exec.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    execvp(argv.front(), argv.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent by fork; the caller sees a started program with status 127.
    _exit(127);
}

[[noreturn]] void execTevu(const RunOptions& options) { execProgram({}, options); }

// Reads both pipes until the child closes them; a descriptor of -1 is absent.
void drain(int outFd, int errFd, RunResult& result)
{
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = (outFd >= 0) + (errFd >= 0);
    // Both pipes are served as data arrives: read one after the other, a child that filled the
    // second pipe would block and never close the first.
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int k = 0; k < 2; ++k) {
            // poll skips a negative descriptor and reports no events for it, so one array serves
            // one or two pipes. A hang-up without data also sets revents, and the read below then
            // returns 0.
            if (fds[k].fd < 0 || fds[k].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(fds[k].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[k]->append(buffer, static_cast<std::size_t>(got));
            } else {
                // End of file and a read error both end this pipe; the -1 takes it out of later
                // polls.
                close(fds[k].fd);
                fds[k].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

int waitForExit(int processId)
{
    int raw = 0;
    while (waitpid(processId, &raw, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

bool stillRunning(int processId)
{
    int raw = 0;
    // With WNOHANG, waitpid returns 0 while the child runs. Once it has ended, this call reaps it
    // and its status is gone, so a later waitForExit for the same id returns -1.
    return waitpid(processId, &raw, WNOHANG) == 0;
}

StartedProgram startProgram(const RunOptions& options)
{
    StartedProgram program;
    // An output file takes precedence over options.output.
    const bool captured = options.output == StandardOutput::captured && options.outputFile.empty();
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    if ((captured && pipe(outPipe) != 0) || pipe(errPipe) != 0) {
        return program;
    }
    program.startedAt = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const std::string& file =
            options.outputFile.empty() ? std::string{"/dev/full"} : options.outputFile;
        const int outFd = captured ? outPipe[1] : open(file.c_str(), O_WRONLY);
        dup2(outFd, STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        if (options.addressSpaceLimit) {
            // Soft and hard limit are set alike, and both stay in force across the exec.
            const rlim_t bytes = *options.addressSpaceLimit;
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (options.ownProcessGroup) {
            setpgid(0, 0);
        }
        for (const int signal : options.ignoredSignals) {
            // An ignored signal stays ignored across exec, whereas a handler would be reset to the
            // default.
            std::signal(signal, SIG_IGN);
        }
        for (const auto& [name, value] : options.environment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        if (!options.cpus.empty()) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (const unsigned cpu : options.cpus) {
                CPU_SET(cpu, &set);
            }
            if (sched_setaffinity(0, sizeof set, &set) != 0) {
                _exit(126);
            }
        }
        execProgram(options.launch, options);
    }
    if (captured) {
        // The parent's copies of the writing ends must go, or drain would never see the end of the
        // output.
        close(outPipe[1]);
    }
    close(errPipe[1]);
    if (child < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return program;
    }
    // Started means that the fork succeeded; a failed exec shows only later, as status 127.
    program.started = true;
    program.processId = static_cast<unsigned long>(child);
    program.out = captured ? outPipe[0] : -1;
    program.err = errPipe[0];
    return program;
}

RunResult waitForProgram(StartedProgram& program)
{
    RunResult result;
    if (!program.started) {
        return result;
    }
    result.started = true;
    // The output is drained before the wait, since a child blocked on a full pipe would never
    // exit. drain also closes both descriptors.
    drain(program.out, program.err, result);
    program.out = program.err = -1;
    int raw = 0;
    while (waitpid(static_cast<pid_t>(program.processId), &raw, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // A program killed by SIGKILL gives status -1 and signal 9; one that exits with 3 gives status
    // 3 and signal 0.
    result.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    result.wall = std::chrono::steady_clock::now() - program.startedAt;
    // The child is reaped, so a second call returns an empty result instead of waiting on an id
    // that may be reused.
    program.started = false;
    return result;
}

RunResult runTevu(const RunOptions& options)
{
    StartedProgram program = startProgram(options);
    return waitForProgram(program);
}

TerminalRun startTevuOnTerminal()
{
    TerminalRun run;
    // In the child, forkpty makes the new terminal standard input, output and error; the parent
    // gets the controlling side in run.terminal.
    const pid_t child = forkpty(&run.terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        execTevu(RunOptions{});
    }
    run.processId = child;
    return run;
}

}  // namespace tevu::program
