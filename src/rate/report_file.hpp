// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// Where the JSON report goes, kept safe: a file is replaced whole at the
// end of the run or not at all. The report is written to a temporary file
// beside it, which is renamed over it once complete, so that a run that
// fails, or is interrupted, leaves a report already there as it was and no
// temporary file behind. "-" is standard output. A path that is no regular
// file (a device, a pipe) is written in place, as it cannot be replaced.

#include <string>
#include <string_view>

namespace tevu::rate {

// The path that means standard output.
constexpr std::string_view standardOutputPath = "-";

// Before the run: whether the report can go to `path`, trying a temporary
// file beside it (removed again). False with the cause (strerror's words)
// in `error`.
bool checkReportPath(const std::string& path, std::string& error);

// At the end: writes `text` to `path`. False with the cause in `error`,
// after which a file at `path` is as it was and no temporary file is left.
bool writeReportFile(const std::string& path, std::string_view text, std::string& error);

// The name of the temporary file beside `path` of the process `processId`:
// "<path>.<processId>.tmp".
std::string temporaryPathBeside(const std::string& path, unsigned long processId);

}  // namespace tevu::rate
