// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "rate/copies.hpp"

namespace tevu {

// What the supervisor (rate/copy_supervisor.hpp) asks of the system to run
// one step's copies: one unit for each system defines it. The supervisor
// holds the protocol; these are only the system's means. A copy is named by
// its index, 0 for the first started.
class CopyProcesses {
public:
    virtual ~CopyProcesses() = default;

    // Makes the start barrier, closed. False, with the system's words in
    // `error`, when it cannot be made.
    virtual bool makeBarrier(std::string& error) = 0;

    // Starts copy `index` (the one after those started) on `cpu`, held at the
    // barrier once it reaches it. False, with the system's words in `error`,
    // when it cannot be started; nothing of it is left then.
    virtual bool start(std::size_t index, std::uint32_t cpu, std::string& error) = 0;

    // Appends to `end.text` what copy `index` has written since it was last
    // asked, without blocking. Once the copy's process has ended and all it
    // wrote is taken, waits for the process, sets `end.exited`, `end.status`
    // and `end.signal`, and returns true: the copy is reaped, and is asked
    // again neither here nor in `end`.
    virtual bool take(std::size_t index, CopyEnd& end) = 0;

    // Blocks until a copy not yet reaped has written or ended, or a signal
    // came; it may return sooner.
    virtual void wait() = 0;

    // The signal tevu-rate caught, or 0.
    virtual int caughtSignal() = 0;

    // Ends copy `index`, not yet reaped: with `signal`, the one tevu-rate
    // caught, or 0 after a copy's failure, for the system's firmest end
    // (POSIX: SIGKILL).
    virtual void end(std::size_t index, int signal) = 0;

    // Opens the barrier: every copy started goes on.
    virtual void release() = 0;
};

// The system's copy processes for one step, each running `body`. The first
// call also starts forwarding the signals (rate/copies.hpp).
std::unique_ptr<CopyProcesses> systemCopyProcesses(CopyBody body);

}  // namespace tevu
