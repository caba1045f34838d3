// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// tevu-rate's copies on Windows: each copy is tevu-rate.exe started again
// with an internal argument, detached from the console, with a pipe of its
// own as its standard output and error; the start barrier is one
// manual-reset event that every copy waits on. Every copy is in a job that
// ends it when tevu-rate's handle to the job closes, that is when tevu-rate
// ends, however it ends. The console's Ctrl+C, Ctrl+Break and close end the
// copies from the handler's thread.

#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rate/copies.hpp"
#include "rate/windows_error.hpp"

namespace tevu {

namespace {

constexpr const char* copyArgument = "--copy-process";

// Guards the running copies and the caught event between the main thread
// and the console handler's thread.
CRITICAL_SECTION guard;
std::vector<HANDLE> runningCopies;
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

struct Copy {
    HANDLE process = nullptr;
    HANDLE pipe = nullptr;  // the reading end
    bool ended = false;
    CopyEnd end;
};

// Reads what the copy wrote until its first line is complete, or the pipe's
// end; true when that line is "ready".
bool readReady(Copy& copy)
{
    for (;;) {
        const std::size_t lineEnd = copy.end.text.find('\n');
        if (lineEnd != std::string::npos) {
            std::string line = copy.end.text.substr(0, lineEnd);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (line != "ready") {
                return false;
            }
            copy.end.ready = true;
            copy.end.text.erase(0, lineEnd + 1);
            return true;
        }
        char buffer[512];
        DWORD got = 0;
        if (ReadFile(copy.pipe, buffer, sizeof buffer, &got, nullptr) == FALSE || got == 0) {
            return false;
        }
        copy.end.text.append(buffer, got);
    }
}

// After the copy's process has ended: the rest of its text and its exit code.
void collect(Copy& copy)
{
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(copy.pipe, buffer, sizeof buffer, &got, nullptr) != FALSE && got > 0) {
        copy.end.text.append(buffer, got);
    }
    DWORD code = 0;
    GetExitCodeProcess(copy.process, &code);
    copy.end.exited = true;
    copy.end.status = static_cast<int>(code);
    copy.ended = true;
}

void endAll(std::vector<Copy>& copies)
{
    for (const Copy& copy : copies) {
        if (!copy.ended) {
            TerminateProcess(copy.process, STATUS_CONTROL_C_EXIT);
        }
    }
}

// One step in progress: its copies, the start event, and how it is ending.
struct Step {
    std::vector<Copy> copies;
    HANDLE barrier = nullptr;
    bool stopping = false;
    StepRun run;
};

// The first cause of a step's end is the one it reports; every copy is then
// ended.
void stop(Step& step, StepEnd end, std::size_t failedCopy)
{
    if (step.stopping) {
        return;
    }
    step.stopping = true;
    step.run.end = end;
    step.run.failedCopy = failedCopy;
    endAll(step.copies);
}

void startFailed(Step& step, std::size_t index, DWORD cause)
{
    step.run.startError = windowsErrorText(cause);
    stop(step, StepEnd::startFailed, index);
}

// Starts copy `index` on `cpu`: suspended, put in the job before it runs a
// single instruction, and registered before the console handler could miss
// it. Only the copy's own writing end is inheritable while it starts, so
// that no copy holds another's pipe open.
bool startCopy(Step& step, const std::string& path, std::uint32_t cpu, std::size_t index)
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 16) == FALSE ||
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0) == FALSE) {
        startFailed(step, index, GetLastError());
        return false;
    }
    std::string line = "\"" + path + "\" " + copyArgument + " " + std::to_string(cpu) + " " +
                       std::to_string(reinterpret_cast<std::uintptr_t>(step.barrier));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process{};
    EnterCriticalSection(&guard);
    const bool created = CreateProcessA(path.c_str(), line.data(), nullptr, nullptr, TRUE,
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
        startFailed(step, index, cause);
        return false;
    }
    Copy copy;
    copy.process = process.hProcess;
    copy.pipe = readEnd;
    step.copies.push_back(copy);
    return true;
}

// Every copy says it is ready before any is released. A copy that ends
// first, or says anything else, has failed.
void releaseWhenReady(Step& step)
{
    for (std::size_t index = 0; index < step.copies.size() && !step.stopping; ++index) {
        if (!readReady(step.copies[index])) {
            stop(step, StepEnd::copyFailed, index);
        }
    }
    if (pendingSignal != 0) {
        endAll(step.copies);
    } else if (!step.stopping) {
        SetEvent(step.barrier);
    }
}

// Every copy to its end; the first that fails ends the others. A process
// mask holds 64 CPUs at most, so no step has more copies than one wait
// takes.
void waitForEnds(Step& step)
{
    for (;;) {
        std::vector<HANDLE> waiting;
        std::vector<std::size_t> indices;
        for (std::size_t index = 0; index < step.copies.size(); ++index) {
            if (!step.copies[index].ended) {
                waiting.push_back(step.copies[index].process);
                indices.push_back(index);
            }
        }
        if (waiting.empty()) {
            return;
        }
        const DWORD woken = WaitForMultipleObjects(static_cast<DWORD>(waiting.size()),
                                                   waiting.data(), FALSE, INFINITE);
        if (woken >= WAIT_OBJECT_0 + waiting.size()) {
            // The wait itself failed: end them all and wait for each alone.
            endAll(step.copies);
            for (const std::size_t index : indices) {
                WaitForSingleObject(step.copies[index].process, INFINITE);
                collect(step.copies[index]);
            }
            return;
        }
        const std::size_t index = indices[woken - WAIT_OBJECT_0];
        collect(step.copies[index]);
        if (step.copies[index].end.status != 0) {
            stop(step, StepEnd::copyFailed, index);
        }
    }
}

}  // namespace

StepRun runCopies(const std::vector<std::uint32_t>& cpus, CopyBody /*body*/)
{
    install();
    std::fflush(stdout);
    std::fflush(stderr);

    Step step;
    const std::string path = programPath();
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    step.barrier = CreateEventA(&inheritable, TRUE, FALSE, nullptr);
    if (step.barrier == nullptr) {
        startFailed(step, 0, GetLastError());
        return step.run;
    }
    for (std::size_t index = 0; index < cpus.size() && pendingSignal == 0; ++index) {
        if (!startCopy(step, path, cpus[index], index)) {
            break;
        }
    }
    if (!step.stopping) {
        releaseWhenReady(step);
    }
    waitForEnds(step);

    EnterCriticalSection(&guard);
    runningCopies.clear();
    LeaveCriticalSection(&guard);
    if (pendingSignal != 0) {
        step.run.end = StepEnd::interrupted;
        step.run.signal = static_cast<int>(pendingSignal);
    }
    for (Copy& copy : step.copies) {
        CloseHandle(copy.pipe);
        CloseHandle(copy.process);
        step.run.copies.push_back(std::move(copy.end));
    }
    CloseHandle(step.barrier);
    return step.run;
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
