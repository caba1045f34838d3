// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

namespace tevu {

// Both lines go through standard output's ordinary buffer; nothing here
// flushes before the report is written.
void writeBanner();
void writeReport(std::uint64_t elapsedMicroseconds);

// Pushes the buffered lines out. Returns the process exit status: 0 when both
// lines reached standard output, 1 (after a message on standard error) when
// they could not be written.
int finishOutput();

// Writes "tevu: <message>" on standard error and ends the process with status 1.
[[noreturn]] void failRun(const char* message);

}  // namespace tevu
