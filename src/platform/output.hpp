// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

namespace tevu {

// Both lines go through standard output's ordinary buffer; nothing here
// flushes before the report is written.
void writeBanner();
void writeReport(std::uint64_t elapsedMicroseconds);

// The name that begins every message on standard error: "tevu", unless
// another program that runs the kernels names itself here first.
void setProgramName(const char* name);

// Pushes the buffered lines out. Returns the process exit status: 0 when both
// lines reached standard output, 1 (after a message on standard error) when
// they could not be written.
int finishOutput();

// Writes "<program name>: <message>" on standard error and ends the process
// with status 1.
[[noreturn]] void failRun(const char* message);

}  // namespace tevu
