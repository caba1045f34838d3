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

#include "platform/copies.hpp"
#include "platform/windows_error.hpp"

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
    for (const HANDLE copy : runningCopies) {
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
        if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                     sizeof limits)) {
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
        if (!ReadFile(copy.pipe, buffer, sizeof buffer, &got, nullptr) || got == 0) {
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
    while (ReadFile(copy.pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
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

}  // namespace

StepRun runCopies(const std::vector<std::uint32_t>& cpus, CopyBody /*body*/)
{
    install();
    std::fflush(stdout);
    std::fflush(stderr);

    StepRun run;
    std::vector<Copy> copies;
    const std::string path = programPath();
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE barrier = CreateEventA(&inheritable, TRUE, FALSE, nullptr);
    if (barrier == nullptr) {
        run.end = StepEnd::startFailed;
        run.startError = windowsErrorText(GetLastError());
        return run;
    }

    bool stopping = false;
    for (std::size_t index = 0; index < cpus.size() && pendingSignal == 0; ++index) {
        HANDLE readEnd = nullptr;
        HANDLE writeEnd = nullptr;
        // Only the copy's own writing end is inheritable while it starts,
        // so that no copy holds another's pipe open.
        if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 16) ||
            !SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0)) {
            run.end = StepEnd::startFailed;
            run.failedCopy = index;
            run.startError = windowsErrorText(GetLastError());
            stopping = true;
            break;
        }
        std::string line = "\"" + path + "\" " + copyArgument + " " + std::to_string(cpus[index]) +
                           " " + std::to_string(reinterpret_cast<std::uintptr_t>(barrier));
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
        PROCESS_INFORMATION process{};
        // Started suspended and put in the job before it runs a single
        // instruction; registered before the handler could miss it.
        EnterCriticalSection(&guard);
        const BOOL created = CreateProcessA(path.c_str(), line.data(), nullptr, nullptr, TRUE,
                                            CREATE_SUSPENDED | DETACHED_PROCESS, nullptr, nullptr,
                                            &startup, &process);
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
            run.end = StepEnd::startFailed;
            run.failedCopy = index;
            run.startError = windowsErrorText(cause);
            stopping = true;
            break;
        }
        Copy copy;
        copy.process = process.hProcess;
        copy.pipe = readEnd;
        copies.push_back(copy);
    }

    // Every copy says it is ready before any is released. A copy that ends
    // first, or says anything else, has failed.
    if (!stopping && pendingSignal == 0) {
        for (std::size_t index = 0; index < copies.size(); ++index) {
            if (!readReady(copies[index])) {
                run.end = StepEnd::copyFailed;
                run.failedCopy = index;
                stopping = true;
                break;
            }
        }
    }
    if (stopping || pendingSignal != 0) {
        endAll(copies);
    } else {
        SetEvent(barrier);
    }

    // Every copy to its end; the first that fails ends the others.
    for (;;) {
        std::vector<HANDLE> waiting;
        std::vector<std::size_t> indices;
        for (std::size_t index = 0; index < copies.size(); ++index) {
            if (!copies[index].ended) {
                waiting.push_back(copies[index].process);
                indices.push_back(index);
            }
        }
        if (waiting.empty()) {
            break;
        }
        // A process mask holds 64 CPUs at most, so no step has more copies
        // than one wait takes.
        const DWORD woken = WaitForMultipleObjects(static_cast<DWORD>(waiting.size()),
                                                   waiting.data(), FALSE, INFINITE);
        if (woken >= WAIT_OBJECT_0 + waiting.size()) {
            endAll(copies);
            Sleep(1);
            continue;
        }
        Copy& copy = copies[indices[woken - WAIT_OBJECT_0]];
        collect(copy);
        if (!stopping && copy.end.status != 0) {
            stopping = true;
            run.end = StepEnd::copyFailed;
            run.failedCopy = indices[woken - WAIT_OBJECT_0];
            endAll(copies);
        }
    }

    EnterCriticalSection(&guard);
    runningCopies.clear();
    LeaveCriticalSection(&guard);
    if (pendingSignal != 0) {
        run.end = StepEnd::interrupted;
        run.signal = static_cast<int>(pendingSignal);
    }
    for (Copy& copy : copies) {
        CloseHandle(copy.pipe);
        CloseHandle(copy.process);
        run.copies.push_back(std::move(copy.end));
    }
    CloseHandle(barrier);
    return run;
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
    startEvent =
        reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::strtoull(argv[3], nullptr, 10)));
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
        if (!WriteFile(supervisorPipe, at, static_cast<DWORD>(left), &written, nullptr) ||
            written == 0) {
            return;  // the supervisor is gone; the job ends the copy with it
        }
        at += written;
        left -= written;
    }
}

void waitForStart() { WaitForSingleObject(startEvent, INFINITE); }

}  // namespace tevu
