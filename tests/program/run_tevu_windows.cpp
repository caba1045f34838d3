// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// Runs the program with CreateProcess: inherited pipe handles for its output,
// and for an unwritable standard output a pipe whose reading end is closed
// before the program starts, so that every write to it fails.

#include "program/run_tevu.hpp"

#include <windows.h>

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

std::string commandLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const char* word : programLaunch) {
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

}  // namespace

RunResult runTevu(const RunOptions& options)
{
    RunResult result;
    Pipe out;
    Pipe err;
    if (!openPipe(out) || !openPipe(err)) {
        closeHandle(out.read);
        closeHandle(out.write);
        closeHandle(err.read);
        closeHandle(err.write);
        return result;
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
    std::string line = commandLine(options.arguments);

    const auto before = std::chrono::steady_clock::now();
    const BOOL created = CreateProcessA(programLaunch[0], line.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    closeHandle(out.write);
    closeHandle(err.write);
    if (created) {
        result.started = true;
        std::thread errReader(readToEnd, err.read, std::ref(result.err));
        if (out.read != nullptr) {
            readToEnd(out.read, result.out);
        }
        errReader.join();
        WaitForSingleObject(process.hProcess, INFINITE);
        result.wall = std::chrono::steady_clock::now() - before;
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code)) {
            result.status = static_cast<int>(code);
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    closeHandle(out.read);
    closeHandle(err.read);
    return result;
}

}  // namespace tevu::program
