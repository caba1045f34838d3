// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// GoogleTest's capture does the work where it can: it duplicates the
// stream's descriptor (dup), points the stream at a file from mkstemp (dup2)
// and reads the file back. WASI has neither dup nor mkstemp; its one way to
// put another open file at a descriptor's number is fd_renumber, which moves
// the file and closes whatever was there. So there the stream's own file is
// moved aside onto a second descriptor, the capture file is opened into the
// number thus freed (the runtime hands out the lowest free number, as POSIX
// systems do), and at the end the stream's file is moved back over it.

#include "support/captured_output.hpp"

#include <gtest/gtest.h>

#if defined(__wasi__)
#include <fcntl.h>
#include <unistd.h>
#include <wasi/libc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#endif

namespace tevu::testing {

#if !defined(__wasi__)

void startCapture(Stream stream)
{
    if (stream == Stream::output) {
        ::testing::internal::CaptureStdout();
    } else {
        ::testing::internal::CaptureStderr();
    }
}

std::string finishCapture(Stream stream)
{
    return stream == Stream::output ? ::testing::internal::GetCapturedStdout()
                                    : ::testing::internal::GetCapturedStderr();
}

#else

namespace {

struct Capture {
    int aside = -1;  // where the stream's own file waits while captured
    std::string path;
};

Capture captures[2];

int descriptorOf(Stream stream) { return stream == Stream::output ? STDOUT_FILENO : STDERR_FILENO; }

Capture& captureOf(Stream stream) { return captures[stream == Stream::output ? 0 : 1]; }

}  // namespace

void startCapture(Stream stream)
{
    const int descriptor = descriptorOf(stream);
    Capture& capture = captureOf(stream);
    // A random name: the tests run side by side, each in a process of its own.
    std::uint64_t name = 0;
    if (getentropy(&name, sizeof name) != 0) {
        GTEST_LOG_(FATAL) << "no random name for a capture file";
    }
    const char* const directory = std::getenv("TMPDIR");
    std::ostringstream path;
    path << (directory != nullptr ? directory : "/tmp") << "/tevu-capture-" << std::hex << name;
    capture.path = path.str();
    std::fflush(nullptr);
    // The first descriptor of the file only reserves a number for the
    // stream's own file, and is closed when that file moves onto it.
    capture.aside = open(capture.path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (capture.aside < 0 || __wasilibc_fd_renumber(descriptor, capture.aside) != 0) {
        GTEST_LOG_(FATAL) << "cannot move descriptor " << descriptor << " aside for a capture in "
                          << capture.path;
    }
    const int captured = open(capture.path.c_str(), O_WRONLY | O_TRUNC);
    if (captured != descriptor) {
        GTEST_LOG_(FATAL) << "the capture file of descriptor " << descriptor << " opened as "
                          << captured;
    }
}

std::string finishCapture(Stream stream)
{
    const int descriptor = descriptorOf(stream);
    Capture& capture = captureOf(stream);
    std::fflush(nullptr);
    if (__wasilibc_fd_renumber(capture.aside, descriptor) != 0) {
        GTEST_LOG_(FATAL) << "cannot put descriptor " << descriptor << " back";
    }
    capture.aside = -1;
    std::ifstream file(capture.path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    file.close();
    std::remove(capture.path.c_str());
    return text;
}

#endif

}  // namespace tevu::testing
