// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// What the code under test writes to standard output or standard error, read
// back. One capture per stream at a time; each start is followed by its
// finish.

#include <string>

namespace tevu::testing {

enum class Stream { output, error };

// Everything written to the stream from here on goes to a file instead.
void startCapture(Stream stream);

// Puts the stream back and returns what was written to it since the start.
std::string finishCapture(Stream stream);

}  // namespace tevu::testing
