// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/step.hpp"

#include <string_view>

namespace tevu::rate {

namespace {

// `index` counts from 0 and must lie within `cpus`, while the message counts from 1: index 2 of
// four CPUs gives "copy 3 of 4".
std::string copyName(const std::vector<std::uint32_t>& cpus, bool single, std::size_t index)
{
    const std::string cpu = "CPU " + std::to_string(cpus[index]);
    if (single) {
        return "the single copy on " + cpu;
    }
    return "copy " + std::to_string(index + 1) + " of " + std::to_string(cpus.size()) + " on " +
           cpu;
}

// The copy's first line of text: its own message, or the kernels' failure
// message without the program's name in front.
std::string firstLine(const std::string& text)
{
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // The callers in tevu-rate print this name before the failure message, so leaving it in
        // would show it twice. A line holding nothing else becomes empty and is passed over.
        constexpr std::string_view ownName = "tevu-rate: ";
        if (line.substr(0, ownName.size()) == ownName) {
            line.remove_prefix(ownName.size());
        }
        if (!line.empty()) {
            return std::string{line};
        }
    }
    return {};
}

// The result is appended straight to copyName's text, hence the leading space or colon. The order
// decides which cause wins: a signal hides any message, a message hides the exit status, and a
// silent exit with status 0 gets the last wording.
std::string causeOf(const CopyEnd& end)
{
    const std::string message = firstLine(end.text);
    if (!end.exited) {
        return " was killed by " + signalName(end.signal);
    }
    if (!message.empty()) {
        return ": " + message;
    }
    if (end.status != 0) {
        return " exited with status " + std::to_string(end.status);
    }
    return " ended before it was ready";
}

}  // namespace

// Every end but `completed` returns from the switch with a failure and no copies; only a completed
// run has its texts parsed as readings.
StepResult judgeStep(const std::vector<std::uint32_t>& cpus, bool single, const StepRun& run)
{
    StepResult result;
    switch (run.end) {
    case StepEnd::startFailed:
        result.failure =
            "cannot start " + copyName(cpus, single, run.failedCopy) + ": " + run.startError;
        return result;
    case StepEnd::copyFailed:
        result.failure =
            copyName(cpus, single, run.failedCopy) + causeOf(run.copies[run.failedCopy]);
        return result;
    case StepEnd::interrupted:
        // Set only for an interrupted step. A copy killed by a signal leaves it 0, which
        // stepFailure turns into exit status 1 instead of ending by that signal.
        result.signal = run.signal;
        result.failure = "ended by " + signalName(run.signal) + "; every copy has ended";
        return result;
    case StepEnd::completed: break;
    }
    for (std::size_t index = 0; index < cpus.size(); ++index) {
        CopyRecord record{static_cast<std::uint32_t>(index + 1), cpus[index], {}};
        // The bounds test comes first, so a copy without an entry in run.copies is reported like
        // one with unreadable text.
        if (index >= run.copies.size() || !parseReadings(run.copies[index].text, record.readings)) {
            // Copies already parsed are dropped, so a failed result does not carry a partial list.
            result.copies.clear();
            result.failure = copyName(cpus, single, index) + " sent readings that cannot be read";
            return result;
        }
        result.copies.push_back(record);
    }
    return result;
}

}  // namespace tevu::rate
