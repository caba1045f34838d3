// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// What the report file needs of the system, one unit each for POSIX and
// Windows (rate/report_file_posix.cpp, rate/report_file_windows.cpp). Each
// function that can fail gives the cause in `error`, in strerror's words
// where the system has an errno for it.

#include <cstdio>
#include <string>

namespace tevu::rate::system {

unsigned long processId();

// Creates `path` for writing in binary, failing when it exists already; its
// permissions are those of `like` where that file exists, else the
// process's default for a new file. Null on failure.
std::FILE* createNewFile(const std::string& path, const std::string& like, std::string& error);

// Writes the file's buffer out and asks the system to put its data on
// storage before it is renamed, so that the rename never leaves an empty
// report after a crash; then closes it, whatever happened.
bool finishFile(std::FILE* file, std::string& error);

// Gives `from` the name `to`, replacing a file there in one step.
bool replaceFile(const std::string& from, const std::string& to, std::string& error);

// Whether the process may write the existing file `path`.
bool mayWrite(const std::string& path, std::string& error);

}  // namespace tevu::rate::system
