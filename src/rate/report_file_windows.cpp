// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The report file's system calls on Windows: the C runtime's exclusive
// open and _commit, and MoveFileEx, which replaces the file in one step.

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "rate/report_file_system.hpp"
#include "rate/windows_error.hpp"

namespace tevu::rate::system {

unsigned long processId() { return GetCurrentProcessId(); }

std::FILE* createNewFile(const std::string& path, const std::string& /*like*/, std::string& error)
{
    // Windows keeps no permission bits but read-only, and a read-only
    // report is refused before (mayWrite).
    const int fd =
        _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        _close(fd);
        _unlink(path.c_str());
    }
    return file;
}

bool finishFile(std::FILE* file, std::string& error)
{
    errno = 0;
    bool good = std::fflush(file) == 0 && _commit(_fileno(file)) == 0;
    if (!good) {
        error = errno != 0 ? std::strerror(errno) : "write error";
    }
    errno = 0;
    if (std::fclose(file) != 0 && good) {
        good = false;
        error = errno != 0 ? std::strerror(errno) : "write error";
    }
    return good;
}

bool replaceFile(const std::string& from, const std::string& to, std::string& error)
{
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ==
        FALSE) {
        error = windowsErrorText(GetLastError());
        return false;
    }
    return true;
}

bool mayWrite(const std::string& path, std::string& error)
{
    if (_access(path.c_str(), 2) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace tevu::rate::system
