// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// tevu-rate's copies on POSIX systems: each copy is a fork of tevu-rate with
// a pipe of its own, which carries its lines and its standard error to the
// supervisor; the start barrier is one pipe that every copy reads and that
// the supervisor closes to release them all; signals reach the supervisor's
// poll through a pipe of their own.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "rate/copies.hpp"

namespace tevu {

namespace {

constexpr int forwardedSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t pendingSignal = 0;
int signalPipe[2] = {-1, -1};
bool caught[std::size(forwardedSignals)] = {};
sigset_t forwardedSet;
bool forwardingInstalled = false;

// In a copy: the pipe to the supervisor and the barrier's reading end.
int supervisorFd = -1;
int barrierFd = -1;

void onSignal(int signal)
{
    if (pendingSignal == 0) {
        pendingSignal = signal;
    }
    const int saved = errno;
    const char byte = 0;
    // The pipe is non-blocking: when it is full, a wake-up is already waiting.
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
    errno = saved;
}

// Catches the forwarded signals, except those ignored from the start, which
// stay ignored (a command run in the background with SIGINT ignored, say).
void installForwarding()
{
    if (forwardingInstalled) {
        return;
    }
    forwardingInstalled = true;
    if (pipe(signalPipe) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
    } else {
        for (const int fd : signalPipe) {
            fcntl(fd, F_SETFD, FD_CLOEXEC);
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
    }
    sigemptyset(&forwardedSet);
    for (std::size_t k = 0; k < std::size(forwardedSignals); ++k) {
        sigaddset(&forwardedSet, forwardedSignals[k]);
        struct sigaction current {};
        sigaction(forwardedSignals[k], nullptr, &current);
        if (current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        sigaction(forwardedSignals[k], &action, nullptr);
        caught[k] = true;
    }
}

struct Copy {
    pid_t pid = -1;
    int fd = -1;  // the reading end of the copy's pipe, -1 once at its end
    bool reaped = false;
    CopyEnd end;
};

void closeFd(int& fd)
{
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// In a fresh fork: becomes copy `index`, runs the body and ends the process.
[[noreturn]] void becomeCopy(std::vector<Copy>& copies, std::size_t index, int ownFd,
                             int barrier[2], pid_t supervisor, std::uint32_t cpu, CopyBody body,
                             const sigset_t& signalMask)
{
    for (std::size_t k = 0; k < std::size(forwardedSignals); ++k) {
        if (caught[k]) {
            std::signal(forwardedSignals[k], SIG_DFL);
        }
    }
    sigprocmask(SIG_SETMASK, &signalMask, nullptr);
    closeFd(signalPipe[0]);
    closeFd(signalPipe[1]);
    for (std::size_t k = 0; k < index; ++k) {
        closeFd(copies[k].fd);
    }
    close(barrier[1]);
#if defined(__linux__)
    // A copy never outlives tevu-rate, even one killed with SIGKILL, which
    // it cannot forward.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != supervisor) {
        _exit(1);
    }
#else
    static_cast<void>(supervisor);
#endif
    // A group of its own: a terminal's Ctrl+C reaches tevu-rate alone, which
    // ends the copies itself and so knows that they ended by its signal.
    setpgid(0, 0);
    dup2(ownFd, STDERR_FILENO);
    supervisorFd = ownFd;
    barrierFd = barrier[0];
    const int status = body(cpu);
    // _exit: the buffers and exit handlers are tevu-rate's, not the copy's.
    _exit(status);
}

// Takes what the copy has written; at its end, waits for its process.
void readFrom(Copy& copy)
{
    char buffer[4096];
    const ssize_t got = read(copy.fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    if (got > 0) {
        copy.end.text.append(buffer, static_cast<std::size_t>(got));
        if (!copy.end.ready) {
            const std::size_t lineEnd = copy.end.text.find('\n');
            if (lineEnd != std::string::npos && copy.end.text.compare(0, lineEnd, "ready") == 0) {
                copy.end.ready = true;
                copy.end.text.erase(0, lineEnd + 1);
            }
        }
        return;
    }
    // The pipe's end: the copy has exited or been killed (it holds the pipe
    // until then).
    closeFd(copy.fd);
    int raw = 0;
    while (waitpid(copy.pid, &raw, 0) < 0 && errno == EINTR) {
    }
    copy.reaped = true;
    copy.end.exited = WIFEXITED(raw);
    copy.end.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 0;
    copy.end.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
}

bool failed(const Copy& copy, bool released)
{
    return copy.reaped && (!copy.end.exited || copy.end.status != 0 || !released);
}

void endAll(std::vector<Copy>& copies, int signal)
{
    for (const Copy& copy : copies) {
        if (!copy.reaped) {
            kill(copy.pid, signal);
        }
    }
}

// One step in progress: its copies, the barrier's writing end (-1 once
// open), and how the step is ending.
struct Step {
    std::vector<Copy> copies;
    int barrierWrite = -1;
    bool released = false;
    bool stopping = false;
    StepRun run;
};

// The first cause of a step's end is the one it reports; every copy is then
// ended, with `signal`.
void stop(Step& step, StepEnd end, std::size_t failedCopy, int signal)
{
    if (step.stopping) {
        return;
    }
    step.stopping = true;
    step.run.end = end;
    step.run.failedCopy = failedCopy;
    endAll(step.copies, signal);
}

void startFailed(Step& step, std::size_t index, int cause)
{
    step.run.startError = std::strerror(cause);
    stop(step, StepEnd::startFailed, index, SIGKILL);
}

// Forks one copy per CPU, each with its own pipe and the barrier's reading
// end, which the supervisor closes once all are forked.
void startCopies(Step& step, const std::vector<std::uint32_t>& cpus, CopyBody body)
{
    int barrier[2] = {-1, -1};
    if (pipe(barrier) != 0) {
        startFailed(step, 0, errno);
        return;
    }
    fcntl(barrier[1], F_SETFD, FD_CLOEXEC);
    step.barrierWrite = barrier[1];
    const pid_t supervisor = getpid();
    for (std::size_t index = 0; index < cpus.size() && pendingSignal == 0; ++index) {
        int channel[2] = {-1, -1};
        if (pipe(channel) != 0) {
            startFailed(step, index, errno);
            break;
        }
        // The forwarded signals wait while the fork takes place: a copy
        // starts with tevu-rate's handlers, and lets a signal in only once
        // it has its own (becomeCopy).
        sigset_t saved;
        sigprocmask(SIG_BLOCK, &forwardedSet, &saved);
        const pid_t pid = fork();
        if (pid == 0) {
            close(channel[0]);
            becomeCopy(step.copies, index, channel[1], barrier, supervisor, cpus[index], body,
                       saved);
        }
        const int cause = errno;
        sigprocmask(SIG_SETMASK, &saved, nullptr);
        close(channel[1]);
        if (pid < 0) {
            close(channel[0]);
            startFailed(step, index, cause);
            break;
        }
        fcntl(channel[0], F_SETFD, FD_CLOEXEC);
        Copy copy;
        copy.pid = pid;
        copy.fd = channel[0];
        step.copies.push_back(copy);
    }
    close(barrier[0]);
}

// Looks at every copy: a signal or the first failure ends the step; once
// every copy is ready the barrier opens. True once every copy is reaped.
bool checkCopies(Step& step, std::size_t expected)
{
    if (pendingSignal != 0 && !step.stopping) {
        step.run.signal = pendingSignal;
        stop(step, StepEnd::interrupted, 0, pendingSignal);
    }
    bool allReady = step.copies.size() == expected;
    bool allReaped = true;
    for (std::size_t index = 0; index < step.copies.size(); ++index) {
        const Copy& copy = step.copies[index];
        allReady = allReady && copy.end.ready;
        allReaped = allReaped && copy.reaped;
        if (failed(copy, step.released)) {
            stop(step, StepEnd::copyFailed, index, SIGKILL);
        }
    }
    if (!step.released && !step.stopping && allReady) {
        step.released = true;
        closeFd(step.barrierWrite);
    }
    return allReaped;
}

// Waits until a copy writes, ends, or a signal arrives, and takes it in.
void waitForCopies(Step& step, std::vector<pollfd>& polled)
{
    polled.clear();
    for (const Copy& copy : step.copies) {
        if (copy.fd >= 0) {
            polled.push_back({copy.fd, POLLIN, 0});
        }
    }
    polled.push_back({signalPipe[0], POLLIN, 0});
    if (poll(polled.data(), polled.size(), -1) < 0) {
        return;  // EINTR: a signal, which checkCopies sees
    }
    if (polled.back().revents != 0) {
        char drained[64];
        while (read(signalPipe[0], drained, sizeof drained) > 0) {
        }
    }
    std::size_t next = 0;
    for (Copy& copy : step.copies) {
        if (copy.fd < 0) {
            continue;
        }
        if (polled[next++].revents != 0) {
            readFrom(copy);
        }
    }
}

}  // namespace

StepRun runCopies(const std::vector<std::uint32_t>& cpus, CopyBody body)
{
    installForwarding();
    std::fflush(stdout);
    std::fflush(stderr);

    Step step;
    step.copies.reserve(cpus.size());
    startCopies(step, cpus, body);
    // One loop for the whole step: first every copy reports "ready" and the
    // barrier opens, then every copy runs to its end. A copy that fails, or
    // a signal, ends the others; the loop goes on until each is waited for.
    std::vector<pollfd> polled;
    while (!checkCopies(step, cpus.size())) {
        waitForCopies(step, polled);
    }
    closeFd(step.barrierWrite);
    for (Copy& copy : step.copies) {
        step.run.copies.push_back(std::move(copy.end));
    }
    return step.run;
}

int caughtSignal() { return pendingSignal; }

std::string signalName(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGKILL: return "SIGKILL";
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGQUIT: return "SIGQUIT";
    case SIGPIPE: return "SIGPIPE";
    default: return "signal " + std::to_string(signal);
    }
}

void endBySignal(int signal)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::signal(signal, SIG_DFL);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal);
    sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    raise(signal);
    // A signal whose default is not to end the process: end as a shell
    // would report it.
    _exit(128 + signal);
}

bool runAsCopy(int /*argc*/, char** /*argv*/, CopyBody /*body*/, int& /*status*/) { return false; }

void sendToSupervisor(std::string_view line)
{
    const char* at = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = write(supervisorFd, at, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;  // the supervisor is gone; the copy ends with it
        }
        at += written;
        left -= static_cast<std::size_t>(written);
    }
}

void waitForStart()
{
    char byte = 0;
    // The supervisor never writes: the read returns at the pipe's end, when
    // it closes its end for every copy at once.
    while (read(barrierFd, &byte, 1) < 0 && errno == EINTR) {
    }
    close(barrierFd);
}

}  // namespace tevu
