// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The report file's system calls on POSIX: open with O_EXCL, fsync, rename.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "rate/report_file_system.hpp"

namespace tevu::rate::system {

unsigned long processId() { return static_cast<unsigned long>(getpid()); }

std::FILE* createNewFile(const std::string& path, const std::string& like, std::string& error)
{
    // 0666 less the umask, as fopen creates a file.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    struct stat old {};
    if (stat(like.c_str(), &old) == 0) {
        // A report replaced keeps its permissions.
        fchmod(fd, old.st_mode & 07777);
    }
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        close(fd);
        unlink(path.c_str());
    }
    return file;
}

bool finishFile(std::FILE* file, std::string& error)
{
    errno = 0;
    bool good = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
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
    if (rename(from.c_str(), to.c_str()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool mayWrite(const std::string& path, std::string& error)
{
    if (access(path.c_str(), W_OK) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace tevu::rate::system
