// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// tevu-rate's copy processes on Linux: each copy is a fork of tevu-rate with
// a pipe of its own, which carries its lines and its standard error to the
// supervisor; the start barrier is one pipe that every copy reads and that
// the supervisor closes to release them all; signals reach the supervisor's
// poll through a pipe of their own.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "rate/copies.hpp"
#include "rate/copy_processes.hpp"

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

void closeFd(int& fd)
{
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// One copy's process and the reading end of its pipe (-1 once at its end).
struct LinuxCopy {
    pid_t pid = -1;
    int fd = -1;
};

// In a fresh fork: becomes a copy, runs the body and ends the process.
// `started` are the copies forked before it, whose pipes it closes.
[[noreturn]] void becomeCopy(std::vector<LinuxCopy>& started, int ownFd, int barrier[2],
                             pid_t supervisor, std::uint32_t cpu, CopyBody body,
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
    for (LinuxCopy& copy : started) {
        closeFd(copy.fd);
    }
    close(barrier[1]);
    // A copy never outlives tevu-rate, even one killed with SIGKILL, which
    // it cannot forward.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != supervisor) {
        _exit(1);
    }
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

class LinuxCopyProcesses final : public CopyProcesses {
public:
    explicit LinuxCopyProcesses(CopyBody body) : body_(body), supervisor_(getpid()) {}

    LinuxCopyProcesses(const LinuxCopyProcesses&) = delete;
    LinuxCopyProcesses& operator=(const LinuxCopyProcesses&) = delete;

    ~LinuxCopyProcesses() override
    {
        closeFd(barrier_[0]);
        closeFd(barrier_[1]);
        for (LinuxCopy& copy : copies_) {
            closeFd(copy.fd);
        }
    }

    bool makeBarrier(std::string& error) override
    {
        if (pipe(barrier_) != 0) {
            barrier_[0] = barrier_[1] = -1;
            error = std::strerror(errno);
            return false;
        }
        fcntl(barrier_[0], F_SETFD, FD_CLOEXEC);
        fcntl(barrier_[1], F_SETFD, FD_CLOEXEC);
        return true;
    }

    bool start(std::size_t /*index*/, std::uint32_t cpu, std::string& error) override
    {
        int channel[2] = {-1, -1};
        if (pipe(channel) != 0) {
            error = std::strerror(errno);
            return false;
        }
        // The forwarded signals wait while the fork takes place: a copy
        // starts with tevu-rate's handlers, and lets a signal in only once
        // it has its own (becomeCopy).
        sigset_t saved;
        sigprocmask(SIG_BLOCK, &forwardedSet, &saved);
        const pid_t pid = fork();
        if (pid == 0) {
            close(channel[0]);
            becomeCopy(copies_, channel[1], barrier_, supervisor_, cpu, body_, saved);
        }
        const int cause = errno;
        sigprocmask(SIG_SETMASK, &saved, nullptr);
        close(channel[1]);
        if (pid < 0) {
            close(channel[0]);
            error = std::strerror(cause);
            return false;
        }
        fcntl(channel[0], F_SETFD, FD_CLOEXEC);
        fcntl(channel[0], F_SETFL, fcntl(channel[0], F_GETFL) | O_NONBLOCK);
        copies_.push_back({pid, channel[0]});
        return true;
    }

    bool take(std::size_t index, CopyEnd& end) override
    {
        LinuxCopy& copy = copies_[index];
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(copy.fd, buffer, sizeof buffer);
            if (got > 0) {
                end.text.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0 && errno == EAGAIN) {
                return false;  // all it wrote is taken
            }
            break;
        }
        // The pipe's end (or a pipe that cannot be read): the copy has exited
        // or been killed (it holds the pipe until then).
        closeFd(copy.fd);
        int raw = 0;
        while (waitpid(copy.pid, &raw, 0) < 0 && errno == EINTR) {
        }
        end.exited = WIFEXITED(raw);
        end.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 0;
        end.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
        return true;
    }

    void wait() override
    {
        polled_.clear();
        for (const LinuxCopy& copy : copies_) {
            if (copy.fd >= 0) {
                polled_.push_back({copy.fd, POLLIN, 0});
            }
        }
        polled_.push_back({signalPipe[0], POLLIN, 0});
        if (poll(polled_.data(), polled_.size(), -1) < 0) {
            return;  // EINTR: a signal, which caughtSignal tells
        }
        if (polled_.back().revents != 0) {
            char drained[64];
            while (read(signalPipe[0], drained, sizeof drained) > 0) {
            }
        }
    }

    int caughtSignal() override { return pendingSignal; }

    void end(std::size_t index, int signal) override
    {
        kill(copies_[index].pid, signal != 0 ? signal : SIGKILL);
    }

    void release() override { closeFd(barrier_[1]); }

private:
    CopyBody body_;
    pid_t supervisor_;
    int barrier_[2] = {-1, -1};
    std::vector<LinuxCopy> copies_;
    std::vector<pollfd> polled_;
};

}  // namespace

std::unique_ptr<CopyProcesses> systemCopyProcesses(CopyBody body)
{
    installForwarding();
    return std::make_unique<LinuxCopyProcesses>(body);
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
