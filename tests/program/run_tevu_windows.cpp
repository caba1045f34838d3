// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// Runs the program with CreateProcess: inherited pipe handles for its output,
// and for an unwritable standard output a pipe whose reading end is closed
// before the program starts, so that every write to it fails; an
// environment block for added variables, and SetProcessAffinityMask on the
// suspended process for its CPUs.

#include "program/run_tevu.hpp"

#include <windows.h>

#include <cstring>
#include <iterator>
#include <thread>

#include "program_under_test.hpp"

namespace tevu::program {

namespace {

// One argument as the C runtime's command-line parser reads it back: quoted,
// with the backslashes before a quote (or before the closing quote) doubled.
void appendQuoted(std::string& line, const std::string& argument)
{
    line += '"';
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, '\\');
    line += '"';
}

std::string commandLine(const std::vector<std::string>& launch,
                        const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& word : launch) {
        appendQuoted(line, word);
        line += ' ';
    }
    for (const std::string& argument : arguments) {
        appendQuoted(line, argument);
        line += ' ';
    }
    line.pop_back();
    return line;
}

// A pipe whose writing end the child inherits and whose reading end stays here.
struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
};

bool openPipe(Pipe& pipe)
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&pipe.read, &pipe.write, &inheritable, 0)) {
        return false;
    }
    return SetHandleInformation(pipe.read, HANDLE_FLAG_INHERIT, 0) != 0;
}

void closeHandle(HANDLE& handle)
{
    if (handle != nullptr) {
        CloseHandle(handle);
        handle = nullptr;
    }
}

void readToEnd(HANDLE from, std::string& into)
{
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        into.append(buffer, got);
    }
}

// This process's environment with `added` set in it, as CreateProcess takes
// an environment: NAME=VALUE strings, each ended by a null, and one more null.
std::string environmentBlock(const std::vector<std::pair<std::string, std::string>>& added)
{
    std::string block;
    char* const strings = GetEnvironmentStringsA();
    for (const char* entry = strings; *entry != '\0'; entry += std::strlen(entry) + 1) {
        const std::string text = entry;
        bool replaced = false;
        for (const auto& [name, value] : added) {
            replaced = replaced || text.rfind(name + "=", 0) == 0;
        }
        if (!replaced) {
            block += text;
            block += '\0';
        }
    }
    FreeEnvironmentStringsA(strings);
    for (const auto& [name, value] : added) {
        block += name + "=" + value;
        block += '\0';
    }
    block += '\0';
    return block;
}

}  // namespace

StartedProgram startProgram(const RunOptions& options)
{
    StartedProgram program;
    Pipe out;
    Pipe err;
    if (!openPipe(out) || !openPipe(err)) {
        closeHandle(out.read);
        closeHandle(out.write);
        closeHandle(err.read);
        closeHandle(err.write);
        return program;
    }
    if (options.output == StandardOutput::unwritable) {
        closeHandle(out.read);
    }

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out.write;
    startup.hStdError = err.write;
    PROCESS_INFORMATION process{};
    std::vector<std::string> launch = options.launch;
    if (launch.empty()) {
        launch.assign(std::begin(programLaunch), std::end(programLaunch));
    }
    std::string line = commandLine(launch, options.arguments);
    std::string environment;
    if (!options.environment.empty()) {
        environment = environmentBlock(options.environment);
    }

    program.startedAt = std::chrono::steady_clock::now();
    // Started suspended where its CPUs are to be set, so that it runs no
    // instruction elsewhere.
    const DWORD flags = options.cpus.empty() ? 0 : CREATE_SUSPENDED;
    const BOOL created = CreateProcessA(launch[0].c_str(), line.data(), nullptr, nullptr, TRUE,
                                        flags, environment.empty() ? nullptr : environment.data(),
                                        nullptr, &startup, &process);
    closeHandle(out.write);
    closeHandle(err.write);
    if (!created) {
        closeHandle(out.read);
        closeHandle(err.read);
        return program;
    }
    if (!options.cpus.empty()) {
        DWORD_PTR mask = 0;
        for (const unsigned cpu : options.cpus) {
            mask |= DWORD_PTR{1} << cpu;
        }
        if (!SetProcessAffinityMask(process.hProcess, mask)) {
            TerminateProcess(process.hProcess, 126);
        }
        ResumeThread(process.hThread);
    }
    CloseHandle(process.hThread);
    program.started = true;
    program.processId = process.dwProcessId;
    program.process = process.hProcess;
    program.out = out.read;
    program.err = err.read;
    return program;
}

RunResult waitForProgram(StartedProgram& program)
{
    RunResult result;
    if (!program.started) {
        return result;
    }
    result.started = true;
    auto* const out = static_cast<HANDLE>(program.out);
    auto* const err = static_cast<HANDLE>(program.err);
    auto* const process = static_cast<HANDLE>(program.process);
    std::thread errReader(readToEnd, err, std::ref(result.err));
    if (out != nullptr) {
        readToEnd(out, result.out);
    }
    errReader.join();
    WaitForSingleObject(process, INFINITE);
    result.wall = std::chrono::steady_clock::now() - program.startedAt;
    DWORD code = 0;
    if (GetExitCodeProcess(process, &code)) {
        result.status = static_cast<int>(code);
    }
    CloseHandle(process);
    if (out != nullptr) {
        CloseHandle(out);
    }
    CloseHandle(err);
    program = StartedProgram{};
    return result;
}

RunResult runTevu(const RunOptions& options)
{
    StartedProgram program = startProgram(options);
    return waitForProgram(program);
}

}  // namespace tevu::program
