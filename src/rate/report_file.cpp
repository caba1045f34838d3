// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/report_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "rate/report_file_system.hpp"

namespace tevu::rate {

namespace {

namespace fs = std::filesystem;

// Where the report is written: a symbolic link's target, so that the link
// stays; and whether that is a regular file or absent, which a rename can
// replace or create.
struct Destination {
    std::string path;
    // Stays true for a path where nothing exists yet, as findDestination returns before it looks
    // at the type.
    bool replaceable = true;
};

bool findDestination(const std::string& path, Destination& destination, std::string& error)
{
    std::error_code ignored;
    destination.path = path;
    // symlink_status looks at the link itself, where status would follow it.
    if (fs::is_symlink(fs::symlink_status(path, ignored))) {
        // Follows a chain of links to the real file, so that the temporary file lies in that
        // file's directory and the rename does not cross file systems.
        const fs::path target = fs::canonical(path, ignored);
        if (!ignored) {
            destination.path = target.string();
        }
    }
    const fs::file_status status = fs::status(destination.path, ignored);
    if (!fs::exists(status)) {
        return true;
    }
    if (fs::is_directory(status)) {
        error = std::strerror(EISDIR);
        return false;
    }
    destination.replaceable = fs::is_regular_file(status);
    // On POSIX a rename needs write permission on the directory only, so without this check a
    // read-only report would be replaced.
    return system::mayWrite(destination.path, error);
}

// The C standard does not promise that a failed stream call sets errno, hence the plain words for
// 0. Callers set errno to 0 before the call, so that an older error is not reported as the cause.
std::string writeError() { return errno != 0 ? std::strerror(errno) : "write error"; }

bool writeAll(std::FILE* file, std::string_view text, std::string& error)
{
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
        error = writeError();
        return false;
    }
    return true;
}

// A device or a pipe, written in place as the report's file always was.
bool writeInPlace(const std::string& path, std::string_view text, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    // The file is flushed and closed whatever happened before, but `error` keeps the first cause:
    // a later step reports only when the earlier ones succeeded.
    const bool written = writeAll(file, text, error);
    errno = 0;
    const bool flushed = std::fflush(file) == 0;
    if (written && !flushed) {
        error = writeError();
    }
    const bool closed = std::fclose(file) == 0;
    if (written && flushed && !closed) {
        error = writeError();
    }
    return written && flushed && closed;
}

bool writeToStandardOutput(std::string_view text, std::string& error)
{
    if (!writeAll(stdout, text, error)) {
        return false;
    }
    errno = 0;
    // A small text may sit in the buffer until the flush, so a full disk can show only here.
    // ferror also catches an earlier failed write to the stream.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        error = writeError();
        return false;
    }
    return true;
}

}  // namespace

// The process number keeps two runs with the same report path apart: "out.json" in process 4711
// gives "out.json.4711.tmp".
std::string temporaryPathBeside(const std::string& path, unsigned long processId)
{
    return path + "." + std::to_string(processId) + ".tmp";
}

bool checkReportPath(const std::string& path, std::string& error)
{
    if (path == standardOutputPath) {
        return true;
    }
    Destination destination;
    if (!findDestination(path, destination, error)) {
        return false;
    }
    // No trial for a device or a pipe: opening a pipe for writing can block until a reader comes.
    if (!destination.replaceable) {
        return true;
    }
    // The same name and call as in writeReportFile, so a missing or read-only directory shows
    // before the run.
    const std::string temporary = temporaryPathBeside(destination.path, system::processId());
    std::FILE* file = system::createNewFile(temporary, destination.path, error);
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    std::remove(temporary.c_str());
    return true;
}

bool writeReportFile(const std::string& path, std::string_view text, std::string& error)
{
    if (path == standardOutputPath) {
        return writeToStandardOutput(text, error);
    }
    Destination destination;
    if (!findDestination(path, destination, error)) {
        return false;
    }
    if (!destination.replaceable) {
        return writeInPlace(destination.path, text, error);
    }
    const std::string temporary = temporaryPathBeside(destination.path, system::processId());
    std::FILE* file = system::createNewFile(temporary, destination.path, error);
    if (file == nullptr) {
        return false;
    }
    const bool written = writeAll(file, text, error);
    // Kept apart so that a failed finish does not overwrite the cause of a failed write.
    // finishFile runs in both cases, since it also closes the file.
    std::string finishError;
    const bool finished = system::finishFile(file, finishError);
    if (written && !finished) {
        error = finishError;
    }
    // The rename comes last, once the data is complete and the file closed; until then the old
    // report is untouched.
    if (written && finished && system::replaceFile(temporary, destination.path, error)) {
        return true;
    }
    std::remove(temporary.c_str());
    return false;
}

}  // namespace tevu::rate
