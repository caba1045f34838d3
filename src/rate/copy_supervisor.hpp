// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <vector>

#include "rate/copies.hpp"
#include "rate/copy_processes.hpp"

namespace tevu {

// One step of copies, one on each of `cpus`, through the system's
// `processes`:
// - each copy reports "ready" as its first line (a line end of "\r\n"
//   counts as "\n"); the barrier opens once every copy has, and never after
//   a failure or a signal;
// - the first failure ends the step, and wins: a copy that cannot be
//   started, a copy that ends before the barrier opens, exits non-zero or
//   is killed, or a signal; every copy not yet reaped is then ended, with
//   the signal where one came;
// - what every copy writes is taken as it comes, so that no copy waits on a
//   full pipe;
// - it returns once every copy started is reaped, with one CopyEnd each, in
//   the order of `cpus`.
StepRun superviseCopies(CopyProcesses& processes, const std::vector<std::uint32_t>& cpus);

}  // namespace tevu
