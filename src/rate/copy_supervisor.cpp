// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/copy_supervisor.hpp"

#include <cstdio>
#include <string_view>
#include <utility>

namespace tevu {

namespace {

// Whether `end.text` begins with the line "ready"; if so, the line is taken
// off. A copy whose first line is anything else never becomes ready: it has
// said why it fails, and it fails when it ends.
bool takeReadyLine(CopyEnd& end)
{
    const std::size_t lineEnd = end.text.find('\n');
    if (lineEnd == std::string::npos) {
        return false;
    }
    std::string_view line{end.text.data(), lineEnd};
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (line != "ready") {
        return false;
    }
    end.text.erase(0, lineEnd + 1);
    return true;
}

struct SupervisedCopy {
    bool reaped = false;
    CopyEnd end;
};

// One step under way: its copies, whether the barrier is open, and how the
// step is ending.
class Supervision {
public:
    explicit Supervision(CopyProcesses& processes) : processes_(processes) {}

    // Starts every copy, or stops at the first that cannot be started or at
    // a signal, before the first look at them.
    void startCopies(const std::vector<std::uint32_t>& cpus)
    {
        copies_.reserve(cpus.size());
        std::string error;
        if (!processes_.makeBarrier(error)) {
            startFailed(0, error);
            return;
        }
        for (std::size_t index = 0; index < cpus.size() && processes_.caughtSignal() == 0;
             ++index) {
            if (!processes_.start(index, cpus[index], error)) {
                startFailed(index, error);
                return;
            }
            copies_.emplace_back();
        }
    }

    // Looks at every copy: a signal or the first failure ends the step; once
    // every copy is ready the barrier opens (a step whose copies did not all
    // start is stopping). True once every copy is reaped.
    bool check()
    {
        const int signal = processes_.caughtSignal();
        if (signal != 0 && !stopping_) {
            run_.signal = signal;
            stop(StepEnd::interrupted, 0, signal);
        }
        bool allReady = true;
        bool allReaped = true;
        for (std::size_t index = 0; index < copies_.size(); ++index) {
            const SupervisedCopy& copy = copies_[index];
            allReady = allReady && copy.end.ready;
            allReaped = allReaped && copy.reaped;
            if (copy.reaped && (!copy.end.exited || copy.end.status != 0 || !released_)) {
                stop(StepEnd::copyFailed, index, 0);
            }
        }
        if (!released_ && !stopping_ && allReady) {
            released_ = true;
            processes_.release();
        }
        return allReaped;
    }

    // Takes in what every copy not yet reaped has written, and its end.
    void takeAll()
    {
        for (std::size_t index = 0; index < copies_.size(); ++index) {
            SupervisedCopy& copy = copies_[index];
            if (copy.reaped) {
                continue;
            }
            copy.reaped = processes_.take(index, copy.end);
            if (!copy.end.ready) {
                copy.end.ready = takeReadyLine(copy.end);
            }
        }
    }

    StepRun finish()
    {
        for (SupervisedCopy& copy : copies_) {
            run_.copies.push_back(std::move(copy.end));
        }
        return std::move(run_);
    }

private:
    // The first cause of the step's end is the one it reports; every copy
    // not yet reaped is then ended, with `signal`.
    void stop(StepEnd end, std::size_t failedCopy, int signal)
    {
        if (stopping_) {
            return;
        }
        stopping_ = true;
        run_.end = end;
        run_.failedCopy = failedCopy;
        for (std::size_t index = 0; index < copies_.size(); ++index) {
            if (!copies_[index].reaped) {
                processes_.end(index, signal);
            }
        }
    }

    void startFailed(std::size_t index, const std::string& error)
    {
        run_.startError = error;
        stop(StepEnd::startFailed, index, 0);
    }

    CopyProcesses& processes_;
    std::vector<SupervisedCopy> copies_;
    bool released_ = false;
    bool stopping_ = false;
    StepRun run_;
};

}  // namespace

StepRun superviseCopies(CopyProcesses& processes, const std::vector<std::uint32_t>& cpus)
{
    Supervision step{processes};
    step.startCopies(cpus);
    // One loop for the whole step: first every copy reports "ready" and the
    // barrier opens, then every copy runs to its end. A copy that fails, or
    // a signal, ends the others; the loop goes on until each is reaped.
    while (!step.check()) {
        processes.wait();
        step.takeAll();
    }
    return step.finish();
}

StepRun runCopies(const std::vector<std::uint32_t>& cpus, CopyBody body)
{
    // No copy inherits buffered output, which it would write again.
    std::fflush(stdout);
    std::fflush(stderr);
    const std::unique_ptr<CopyProcesses> processes = systemCopyProcesses(body);
    return superviseCopies(*processes, cpus);
}

}  // namespace tevu
