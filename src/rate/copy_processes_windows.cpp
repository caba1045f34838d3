// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// tevu-rate's copy processes on Windows: each copy is tevu-rate.exe started
// again with an internal argument, detached from the console, with a pipe of
// its own as its standard output and error, which a thread of the
// supervisor's reads; the start barrier is one manual-reset event that every
// copy waits on, and one auto-reset event wakes the supervisor. Every copy
// is in a job that ends it when tevu-rate's handle to the job closes, that
// is when tevu-rate ends, however it ends. The console's Ctrl+C, Ctrl+Break and close end the
// copies from the handler's thread, and wake the supervisor.

#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "rate/copies.hpp"
#include "rate/copy_processes.hpp"
#include "rate/windows_error.hpp"

namespace tevu {

namespace {

constexpr const char* copyArgument = "--copy-process";

// Guards the running copies, the step's wake-up and the caught event
// between the main thread and the console handler's thread.
CRITICAL_SECTION guard;
std::vector<HANDLE> runningCopies;
HANDLE stepWake = nullptr;
volatile LONG pendingSignal = 0;
HANDLE job = nullptr;
bool installed = false;

// In a copy: the pipe to the supervisor and the start event.
HANDLE supervisorPipe = nullptr;
HANDLE startEvent = nullptr;

BOOL WINAPI onConsoleEvent(DWORD event)
{
    int signal = 0;
    switch (event) {
    case CTRL_C_EVENT: signal = SIGINT; break;
    case CTRL_BREAK_EVENT: signal = SIGBREAK; break;
    case CTRL_CLOSE_EVENT: signal = SIGTERM; break;
    default: return FALSE;
    }
    EnterCriticalSection(&guard);
    InterlockedCompareExchange(&pendingSignal, signal, 0);
    for (HANDLE copy : runningCopies) {
        TerminateProcess(copy, STATUS_CONTROL_C_EXIT);
    }
    if (stepWake != nullptr) {
        SetEvent(stepWake);
    }
    LeaveCriticalSection(&guard);
    return TRUE;
}

void install()
{
    if (installed) {
        return;
    }
    installed = true;
    InitializeCriticalSection(&guard);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    job = CreateJobObjectA(nullptr, nullptr);
    if (job != nullptr) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                    sizeof limits) == FALSE) {
            CloseHandle(job);
            job = nullptr;
        }
    }
}

std::string programPath()
{
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// One copy's process and the pipe from it. A thread of its own reads the
// pipe as the copy writes, so that the copy never waits on a full pipe, and
// wakes the supervisor; `unread` and `atEnd` are shared with that thread
// under the step's lock.
struct WindowsCopy {
    HANDLE process = nullptr;
    HANDLE pipe = nullptr;  // the reading end
    HANDLE reader = nullptr;
    CRITICAL_SECTION* lock = nullptr;
    HANDLE wake = nullptr;
    std::string unread;
    bool atEnd = false;
};

DWORD WINAPI readCopy(void* argument)
{
    WindowsCopy& copy = *static_cast<WindowsCopy*>(argument);
    char buffer[4096];
    for (;;) {
        DWORD got = 0;
        const bool read = ReadFile(copy.pipe, buffer, sizeof buffer, &got, nullptr) != FALSE;
        EnterCriticalSection(copy.lock);
        if (read && got > 0) {
            copy.unread.append(buffer, got);
        } else {
            copy.atEnd = true;  // the pipe's end: the copy has ended
        }
        const bool atEnd = copy.atEnd;
        LeaveCriticalSection(copy.lock);
        SetEvent(copy.wake);
        if (atEnd) {
            return 0;
        }
    }
}

class WindowsCopyProcesses final : public CopyProcesses {
public:
    WindowsCopyProcesses()
    {
        InitializeCriticalSection(&lock_);
        wake_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        EnterCriticalSection(&guard);
        stepWake = wake_;
        LeaveCriticalSection(&guard);
    }

    WindowsCopyProcesses(const WindowsCopyProcesses&) = delete;
    WindowsCopyProcesses& operator=(const WindowsCopyProcesses&) = delete;

    ~WindowsCopyProcesses() override
    {
        EnterCriticalSection(&guard);
        runningCopies.clear();
        stepWake = nullptr;
        LeaveCriticalSection(&guard);
        for (const std::unique_ptr<WindowsCopy>& copy : copies_) {
            WaitForSingleObject(copy->reader, INFINITE);
            CloseHandle(copy->reader);
            CloseHandle(copy->pipe);
            CloseHandle(copy->process);
        }
        if (barrier_ != nullptr) {
            CloseHandle(barrier_);
        }
        if (wake_ != nullptr) {
            CloseHandle(wake_);
        }
        DeleteCriticalSection(&lock_);
    }

    bool makeBarrier(std::string& error) override
    {
        if (wake_ == nullptr) {
            error = windowsErrorText(GetLastError());
            return false;
        }
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        barrier_ = CreateEventA(&inheritable, TRUE, FALSE, nullptr);
        if (barrier_ == nullptr) {
            error = windowsErrorText(GetLastError());
            return false;
        }
        return true;
    }

    // The copy starts suspended, is put in the job before it runs a single
    // instruction, and is registered before the console handler could miss
    // it. Only the copy's own writing end is inheritable while it starts, so
    // that no copy holds another's pipe open.
    bool start(std::size_t /*index*/, std::uint32_t cpu, std::string& error) override
    {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE readEnd = nullptr;
        HANDLE writeEnd = nullptr;
        if (CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 16) == FALSE ||
            SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0) == FALSE) {
            error = windowsErrorText(GetLastError());
            return false;
        }
        std::string line = "\"" + path_ + "\" " + copyArgument + " " + std::to_string(cpu) + " " +
                           std::to_string(reinterpret_cast<std::uintptr_t>(barrier_));
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
        PROCESS_INFORMATION process{};
        EnterCriticalSection(&guard);
        const bool created = CreateProcessA(path_.c_str(), line.data(), nullptr, nullptr, TRUE,
                                            CREATE_SUSPENDED | DETACHED_PROCESS, nullptr, nullptr,
                                            &startup, &process) != FALSE;
        const DWORD cause = GetLastError();
        if (created) {
            if (job != nullptr) {
                AssignProcessToJobObject(job, process.hProcess);
            }
            runningCopies.push_back(process.hProcess);
            if (pendingSignal == 0) {
                ResumeThread(process.hThread);
            } else {
                TerminateProcess(process.hProcess, STATUS_CONTROL_C_EXIT);
            }
            CloseHandle(process.hThread);
        }
        LeaveCriticalSection(&guard);
        CloseHandle(writeEnd);
        if (!created) {
            CloseHandle(readEnd);
            error = windowsErrorText(cause);
            return false;
        }
        auto copy = std::make_unique<WindowsCopy>();
        copy->process = process.hProcess;
        copy->pipe = readEnd;
        copy->lock = &lock_;
        copy->wake = wake_;
        copy->reader = CreateThread(nullptr, 0, readCopy, copy.get(), 0, nullptr);
        if (copy->reader == nullptr) {
            // A copy whose pipe nobody reads cannot run: it is ended, and
            // counts as not started.
            error = windowsErrorText(GetLastError());
            EnterCriticalSection(&guard);
            TerminateProcess(process.hProcess, STATUS_CONTROL_C_EXIT);
            runningCopies.pop_back();
            LeaveCriticalSection(&guard);
            WaitForSingleObject(process.hProcess, INFINITE);
            CloseHandle(readEnd);
            CloseHandle(process.hProcess);
            return false;
        }
        copies_.push_back(std::move(copy));
        return true;
    }

    bool take(std::size_t index, CopyEnd& end) override
    {
        WindowsCopy& copy = *copies_[index];
        EnterCriticalSection(&lock_);
        end.text += copy.unread;
        copy.unread.clear();
        const bool atEnd = copy.atEnd;
        LeaveCriticalSection(&lock_);
        if (!atEnd) {
            return false;
        }
        WaitForSingleObject(copy.process, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(copy.process, &code);
        end.exited = true;
        end.status = static_cast<int>(code);
        return true;
    }

    void wait() override { WaitForSingleObject(wake_, INFINITE); }

    int caughtSignal() override { return static_cast<int>(pendingSignal); }

    void end(std::size_t index, int /*signal*/) override
    {
        TerminateProcess(copies_[index]->process, STATUS_CONTROL_C_EXIT);
    }

    void release() override { SetEvent(barrier_); }

private:
    std::string path_ = programPath();
    CRITICAL_SECTION lock_;
    HANDLE wake_ = nullptr;
    HANDLE barrier_ = nullptr;
    std::vector<std::unique_ptr<WindowsCopy>> copies_;
};

}  // namespace

std::unique_ptr<CopyProcesses> systemCopyProcesses(CopyBody /*body*/)
{
    install();
    return std::make_unique<WindowsCopyProcesses>();
}

int caughtSignal() { return static_cast<int>(pendingSignal); }

std::string signalName(int signal)
{
    switch (signal) {
    case SIGINT: return "Ctrl+C";
    case SIGBREAK: return "Ctrl+Break";
    case SIGTERM: return "the console's closing";
    default: return "signal " + std::to_string(signal);
    }
}

void endBySignal(int /*signal*/)
{
    std::fflush(stdout);
    std::fflush(stderr);
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

bool runAsCopy(int argc, char** argv, CopyBody body, int& status)
{
    if (argc != 4 || std::string{argv[1]} != copyArgument) {
        return false;
    }
    const auto cpu = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    // The start event's handle, which the copy inherits, comes as a number:
    // Windows hands an inherited handle over with the same value.
    const auto handleValue = static_cast<std::uintptr_t>(std::strtoull(argv[3], nullptr, 10));
    startEvent = reinterpret_cast<HANDLE>(handleValue);  // NOLINT(performance-no-int-to-ptr)
    supervisorPipe = GetStdHandle(STD_OUTPUT_HANDLE);
    status = body(cpu);
    return true;
}

void sendToSupervisor(std::string_view line)
{
    const char* at = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        DWORD written = 0;
        if (WriteFile(supervisorPipe, at, static_cast<DWORD>(left), &written, nullptr) == FALSE ||
            written == 0) {
            return;  // the supervisor is gone; the job ends the copy with it
        }
        at += written;
        left -= written;
    }
}

void waitForStart() { WaitForSingleObject(startEvent, INFINITE); }

}  // namespace tevu
