// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The copies' protocol (rate/copy_supervisor.hpp) against a fake system
// whose copies play a script of events: the barrier opens once every copy
// is ready and never after a failure, the first failure or signal wins and
// ends the others, what a copy writes is taken as it comes, and every copy
// started is reaped once and reported once.
//
// The fake copies behave as real ones: a copy that has written "ready"
// waits at the barrier (its later events wait for the release), a copy
// whose pipe holds 64 KiB waits for the supervisor to take some, and a copy
// that the supervisor ends dies after whatever the script still has for the
// others (and it) at that point.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "rate/copy_supervisor.hpp"

namespace {

using namespace tevu;

// Runs superviseCopies against scripted orders of events and compares the result, and what the
// fake system recorded, with a table of cases. Each wait of the supervisor moves one event from
// the script into a FakeCopy or into the caught signal; take then hands over the copy's text and
// its end. A call to end only queues a kill behind the rest of the script, so events already
// written there can come first. The fake also checks the order of calls as they arrive: starts by
// index, one release after the ready lines were taken, and nothing done to a reaped copy.
constexpr int sigint = 2;
constexpr int sigterm = 15;
constexpr int sigkill = 9;
// A write that would bring a copy's untaken text above this is held back until take empties the
// pipe.
constexpr std::size_t pipeCapacity = 64 * 1024;

struct ScriptEvent {
    enum Kind { write, exit, kill, signal } kind;
    // Has no meaning for a signal, which reaches the supervisor and not a copy; signalArrives puts
    // 0 here.
    std::size_t copy;
    std::string text;  // what a write writes
    int number;        // an exit's status, a kill's or a signal's signal
};

ScriptEvent writes(std::size_t copy, std::string text)
{
    return {ScriptEvent::write, copy, std::move(text), 0};
}
ScriptEvent exits(std::size_t copy, int status) { return {ScriptEvent::exit, copy, "", status}; }
ScriptEvent killed(std::size_t copy, int signal) { return {ScriptEvent::kill, copy, "", signal}; }
ScriptEvent signalArrives(int signal) { return {ScriptEvent::signal, 0, "", signal}; }

struct FakeCopy {
    // Kept apart from `written` because take empties it, while a "ready" line that comes in pieces
    // can be recognised only in the whole text.
    std::string pipe;     // written and not yet taken
    std::string written;  // all it wrote
    std::size_t taken = 0;
    // An offset into `written`, compared with `taken`: 6 for "ready\n", 7 for "ready\r\n", and
    // npos until the line is complete.
    std::size_t readyEnd = std::string::npos;  // where its "ready" line ends
    bool ended = false;
    CopyEnd end;  // exited, status, signal once ended
    bool reaped = false;
};

// A copy goes from running to ended to reaped and never back: play or endCopy marks the end, and
// the next take reports it and marks the copy reaped.
class ScriptedCopies final : public CopyProcesses {
public:
    ScriptedCopies(const std::string& what, std::vector<ScriptEvent> script)
        : what_(what), script_(script.begin(), script.end())
    {
    }

    bool makeBarrier(std::string& error) override
    {
        error = barrierError;
        // An empty error text stands for success, so a case makes the barrier fail just by giving
        // a text.
        return barrierError.empty();
    }

    bool start(std::size_t index, std::uint32_t cpu, std::string& error) override
    {
        // The new copy is appended, so its index has to be the number of copies started so far.
        EXPECT_EQ(index, copies_.size()) << what_ << ": copies started out of order";
        EXPECT_EQ(cpu, 10 + index) << what_ << ": copy " << index << " on the wrong CPU";
        // A refused start adds no copy, so script events for this index have no effect.
        if (index == startFailsAt) {
            error = "Resource temporarily unavailable";
            return false;
        }
        copies_.emplace_back();
        // The signal comes while this copy is being started, yet the start succeeds. With
        // signalAtStart 1, copies 0 and 1 exist and must be ended and reaped, and copy 2 must not
        // be started.
        if (index == signalAtStart) {
            caught_ = sigint;
        }
        return true;
    }

    bool take(std::size_t index, CopyEnd& end) override
    {
        FakeCopy& copy = copies_.at(index);
        EXPECT_FALSE(copy.reaped) << what_ << ": copy " << index << " taken after it was reaped";
        // The pipe is emptied before the end is looked at, so the last words of a copy that wrote
        // and then ended arrive together with its end. Text is appended, since the supervisor may
        // take from one copy many times.
        end.text += copy.pipe;
        copy.taken += copy.pipe.size();
        copy.pipe.clear();
        if (!copy.ended) {
            return false;
        }
        end.exited = copy.end.exited;
        end.status = copy.end.status;
        end.signal = copy.end.signal;
        // True is returned once per copy, as a process can be reaped once; a later take or end of
        // this copy fails the test.
        copy.reaped = true;
        return true;
    }

    // Plays the first event of the script that can take place now.
    void wait() override
    {
        ++waits;
        // The first event that can happen need not be the front one. With copy 0 waiting at the
        // barrier and the script {exits(0, 0), writes(1, "ready\n")}, the write is played and the
        // exit stays queued.
        for (auto event = script_.begin(); event != script_.end(); ++event) {
            if (canHappen(*event)) {
                // Copied before the erase, which invalidates the iterator.
                const ScriptEvent happening = *event;
                script_.erase(event);
                play(happening);
                return;
            }
        }
        // Nothing could ever change for a supervisor waiting here. The failure is recorded and the
        // copies still running are ended, so that the supervisor has ends to collect instead of
        // waiting for ever.
        ADD_FAILURE() << what_ << ": the supervisor waits, and nothing can happen";
        for (FakeCopy& copy : copies_) {
            endCopy(copy, sigkill);
        }
    }

    // Reading does not clear the signal: the same value is returned on every later call.
    int caughtSignal() override { return caught_; }

    void end(std::size_t index, int signal) override
    {
        EXPECT_FALSE(copies_.at(index).reaped)
            << what_ << ": copy " << index << " ended after it was reaped";
        // Records the signal as asked for, 0 included, while the queued kill uses 9 for 0. That is
        // why a case can expect {0, 0} here and "killed by 9" as the same copy's end.
        ended[index] = signal;
        // Queued at the back, not carried out at once. In the case where SIGTERM is followed by
        // exits(0, 0), copy 0 is asked to end but exits with 0 first, and only copy 1 dies of 15.
        script_.push_back(killed(index, signal != 0 ? signal : sigkill));
    }

    void release() override
    {
        EXPECT_FALSE(released) << what_ << ": the barrier opened twice";
        EXPECT_EQ(copies_.size(), copyCount) << what_ << ": the barrier opened before every start";
        released = true;
        for (std::size_t index = 0; index < copies_.size(); ++index) {
            const FakeCopy& copy = copies_[index];
            // Having written "ready" is not enough: the supervisor must have taken the text up to
            // the end of that line.
            EXPECT_TRUE(copy.readyEnd != std::string::npos && copy.taken >= copy.readyEnd)
                << what_ << ": the barrier opened before copy " << index << "'s ready was read";
        }
    }

    void expectEveryCopyReaped() const
    {
        for (std::size_t index = 0; index < copies_.size(); ++index) {
            EXPECT_TRUE(copies_[index].reaped) << what_ << ": copy " << index << " left unreaped";
        }
    }

    // The test sets this, copyCount, startFailsAt and signalAtStart before superviseCopies runs;
    // it reads `released` and `ended` afterwards.
    std::string barrierError;
    std::size_t copyCount = 0;
    // SIZE_MAX matches no index, so by default no start fails and no signal comes during one.
    std::size_t startFailsAt = SIZE_MAX;
    std::size_t signalAtStart = SIZE_MAX;
    bool released = false;
    std::map<std::size_t, int> ended;  // the copies ended, with the signal asked for
    std::size_t waits = 0;

private:
    bool canHappen(const ScriptEvent& event) const
    {
        // Events of a copy that was not started count as possible so that wait can use them up;
        // play then drops them. Held back, they would stay in the script for good.
        if (event.kind == ScriptEvent::signal || event.copy >= copies_.size()) {
            return true;
        }
        const FakeCopy& copy = copies_[event.copy];
        // A kill needs nothing from the copy, so neither the barrier nor a full pipe delays it.
        if (copy.ended || event.kind == ScriptEvent::kill) {
            return true;
        }
        const bool atBarrier = copy.readyEnd != std::string::npos && !released;
        // Sixteen writes of 4096 bytes fill an empty pipe exactly; the seventeenth waits for a
        // take.
        const bool pipeFull =
            event.kind == ScriptEvent::write && copy.pipe.size() + event.text.size() > pipeCapacity;
        return !atBarrier && !pipeFull;
    }

    void endCopy(FakeCopy& copy, int signal)
    {
        // The first end stands: a kill that arrives after an exit, or a second kill, changes
        // nothing.
        if (!copy.ended) {
            copy.ended = true;
            copy.end.exited = false;
            copy.end.signal = signal;
        }
    }

    // An event of a copy never started, or already ended, is no event.
    void play(const ScriptEvent& event)
    {
        if (event.kind == ScriptEvent::signal) {
            // The first signal is kept when another follows.
            caught_ = caught_ != 0 ? caught_ : event.number;
            return;
        }
        if (event.copy >= copies_.size() || copies_[event.copy].ended) {
            return;
        }
        FakeCopy& copy = copies_[event.copy];
        switch (event.kind) {
        case ScriptEvent::write:
            copy.pipe += event.text;
            copy.written += event.text;
            if (copy.readyEnd == std::string::npos) {
                for (const char* line : {"ready\n", "ready\r\n"}) {
                    // Matches only at the very start of all that was written. "rea" and then
                    // "dy\n" match on the second write, while "steady\nready\n" and "ready? no"
                    // never do, so such a copy does not stop at the barrier.
                    if (copy.written.rfind(line, 0) == 0) {
                        copy.readyEnd = std::string{line}.size();
                    }
                }
            }
            break;
        case ScriptEvent::exit:
            copy.ended = true;
            copy.end.exited = true;
            copy.end.status = event.number;
            break;
        case ScriptEvent::kill: endCopy(copy, event.number); break;
        case ScriptEvent::signal: break;
        }
    }

    std::string what_;
    std::deque<ScriptEvent> script_;
    std::vector<FakeCopy> copies_;
    int caught_ = 0;
};

// A copy's end as the cases write it: "ready, exited 0: text" or
// "killed by 9: text".
std::string endText(const CopyEnd& end)
{
    // The fake never sets `ready`, so this shows the supervisor's own judgement. The expected
    // texts also require the accepted ready line to be gone from the text, and a first line that
    // was not accepted to be still there.
    return std::string{end.ready ? "ready, " : ""} +
           (end.exited ? "exited " + std::to_string(end.status)
                       : "killed by " + std::to_string(end.signal)) +
           ": " + end.text;
}

// Gives the comparison words to print when a case fails, instead of bare numbers.
const char* stepEndName(StepEnd end)
{
    switch (end) {
    case StepEnd::completed: return "completed";
    case StepEnd::copyFailed: return "copyFailed";
    case StepEnd::startFailed: return "startFailed";
    case StepEnd::interrupted: return "interrupted";
    }
    return "?";
}

TEST(CopySupervisor, EachOrderOfEventsEndsTheStepAsTheProtocolSays)
{
    // 102400 bytes, more than the pipe holds, cut below into 25 writes of 4096. The full text can
    // arrive only if the supervisor takes from copy 1 while it is still running.
    const std::string loud(100 * 1024, 'x');
    std::vector<ScriptEvent> chatter = {writes(0, "ready\n"), writes(1, "ready\n")};
    for (std::size_t at = 0; at < loud.size(); at += 4096) {
        chatter.push_back(writes(1, loud.substr(at, 4096)));
    }
    chatter.insert(chatter.end(), {writes(0, "readings 0\n"), exits(0, 0), exits(1, 0)});

    struct Case {
        const char* what;
        std::size_t copies;
        std::vector<ScriptEvent> script;
        StepEnd end;
        // Compared only when the step ends in copyFailed or startFailed; the other cases carry a 0
        // that is not checked.
        std::size_t failedCopy;
        int signal;
        bool released;
        // Maps a copy's index to the signal passed to end, where 0 names no particular signal. A
        // copy whose end was already reported must be absent.
        std::map<std::size_t, int> ended;  // copies the supervisor ends, and how
        // One entry for each copy started, in index order: a start refused at index 2 leaves two
        // entries, and a failed barrier none.
        std::vector<std::string> copyEnds;
        std::size_t startFailsAt = SIZE_MAX;
        std::size_t signalAtStart = SIZE_MAX;
        std::string barrierError = "";
    };
    // Where copy 1 is killed by 11 and copy 2 by 9, the supervisor learns of copy 1 first and so
    // asks copies 0 and 2 to end. Copy 2's own kill is ahead in the script and plays first; the
    // one queued for it later finds it ended and does nothing.
    const Case cases[] = {
        {"every copy ready, then each runs to its end",
         2,
         {writes(1, "ready\n"), writes(0, "ready\n"), writes(1, "readings 1\n"), exits(1, 0),
          writes(0, "readings 0\n"), exits(0, 0)},
         StepEnd::completed,
         0,
         0,
         true,
         {},
         {"ready, exited 0: readings 0\n", "ready, exited 0: readings 1\n"}},
        {"copy 3 fails before copy 0 is ready",
         4,
         {writes(1, "ready\n"), writes(2, "ready\n"), writes(3, "cannot pin itself there\n"),
          exits(3, 1), writes(0, "ready\n")},
         StepEnd::copyFailed,
         3,
         0,
         false,
         {{0, 0}, {1, 0}, {2, 0}},
         {"ready, killed by 9: ", "ready, killed by 9: ", "ready, killed by 9: ",
          "exited 1: cannot pin itself there\n"}},
        {"a copy that ends without ready, status 0",
         2,
         {writes(0, "ready\n"), exits(1, 0)},
         StepEnd::copyFailed,
         1,
         0,
         false,
         {{0, 0}},
         {"ready, killed by 9: ", "exited 0: "}},
        {"a copy killed while the others run",
         3,
         {writes(0, "ready\n"), writes(1, "ready\n"), writes(2, "ready\n"), writes(0, "part"),
          killed(1, 11), killed(2, 9)},
         StepEnd::copyFailed,
         1,
         0,
         true,
         {{0, 0}, {2, 0}},
         {"ready, killed by 9: part", "ready, killed by 11: ", "ready, killed by 9: "}},
        {"a copy exits non-zero after the release, the others ended",
         2,
         {writes(0, "ready\n"), writes(1, "ready\n"),
          writes(1, "tevu-rate: cannot allocate a test array\n"), exits(1, 1)},
         StepEnd::copyFailed,
         1,
         0,
         true,
         {{0, 0}},
         {"ready, killed by 9: ", "ready, exited 1: tevu-rate: cannot allocate a test array\n"}},
        {"a signal after a failure does not take its place",
         2,
         {writes(0, "ready\n"), writes(1, "ready\n"), exits(1, 3), signalArrives(sigterm)},
         StepEnd::copyFailed,
         1,
         0,
         true,
         {{0, 0}},
         {"ready, killed by 9: ", "ready, exited 3: "}},
        {"a signal while the copies run ends each with it, one ends first by itself",
         2,
         {writes(0, "ready\n"), writes(1, "ready\n"), signalArrives(sigterm), exits(0, 0)},
         StepEnd::interrupted,
         0,
         sigterm,
         true,
         {{0, sigterm}, {1, sigterm}},
         {"ready, exited 0: ", "ready, killed by 15: "}},
        {"a signal before every copy is ready keeps the barrier shut",
         3,
         {writes(0, "ready\n"), signalArrives(sigint), writes(1, "ready\n"), writes(2, "ready\n")},
         StepEnd::interrupted,
         0,
         sigint,
         false,
         {{0, sigint}, {1, sigint}, {2, sigint}},
         {"ready, killed by 2: ", "ready, killed by 2: ", "ready, killed by 2: "}},
        {"a signal during the start starts no further copy",
         4,
         {writes(0, "ready\n"), writes(1, "ready\n"), writes(2, "ready\n")},
         StepEnd::interrupted,
         0,
         sigint,
         false,
         {{0, sigint}, {1, sigint}},
         {"ready, killed by 2: ", "ready, killed by 2: "},
         SIZE_MAX,
         1},
        {"a copy that cannot be started ends those started",
         3,
         {writes(0, "ready\n"), writes(1, "ready\n")},
         StepEnd::startFailed,
         2,
         0,
         false,
         {{0, 0}, {1, 0}},
         {"ready, killed by 9: ", "ready, killed by 9: "},
         2},
        {"no barrier, no copy",
         2,
         {},
         StepEnd::startFailed,
         0,
         0,
         false,
         {},
         {},
         SIZE_MAX,
         SIZE_MAX,
         "Too many open files"},
        {"ready lines ended by \\r\\n and in two pieces",
         2,
         {writes(0, "ready\r\n"), writes(1, "rea"), writes(1, "dy\n"), writes(0, "readings 0\r\n"),
          exits(0, 0), exits(1, 0)},
         StepEnd::completed,
         0,
         0,
         true,
         {},
         {"ready, exited 0: readings 0\r\n", "ready, exited 0: "}},
        {"a first line other than ready is no ready",
         2,
         {writes(0, "ready\n"), writes(1, "steady\nready\n"), exits(1, 1)},
         StepEnd::copyFailed,
         1,
         0,
         false,
         {{0, 0}},
         {"ready, killed by 9: ", "exited 1: steady\nready\n"}},
        {"a first line that only begins with ready is no ready",
         2,
         {writes(0, "ready\n"), writes(1, "ready? no: cannot pin itself there\n"), exits(1, 1)},
         StepEnd::copyFailed,
         1,
         0,
         false,
         {{0, 0}},
         {"ready, killed by 9: ", "exited 1: ready? no: cannot pin itself there\n"}},
        {"a copy that writes 100 KiB is taken as it writes",
         2,
         chatter,
         StepEnd::completed,
         0,
         0,
         true,
         {},
         {"ready, exited 0: readings 0\n", "ready, exited 0: " + loud}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> cpus;
        for (std::size_t index = 0; index < c.copies; ++index) {
            // CPUs 10, 11 and so on differ from the indexes, so passing an index in place of a CPU
            // fails the check in start.
            cpus.push_back(static_cast<std::uint32_t>(10 + index));
        }
        ScriptedCopies processes{c.what, c.script};
        processes.copyCount = c.copies;
        processes.startFailsAt = c.startFailsAt;
        processes.signalAtStart = c.signalAtStart;
        processes.barrierError = c.barrierError;
        const StepRun run = superviseCopies(processes, cpus);
        EXPECT_STREQ(stepEndName(run.end), stepEndName(c.end)) << c.what;
        if (c.end == StepEnd::copyFailed || c.end == StepEnd::startFailed) {
            EXPECT_EQ(run.failedCopy, c.failedCopy) << c.what;
        }
        // In cases where neither a start nor the barrier fails, barrierError is empty, so this
        // also checks that no error is reported then.
        const std::string startError =
            c.startFailsAt != SIZE_MAX ? "Resource temporarily unavailable" : c.barrierError;
        EXPECT_EQ(run.startError, startError) << c.what;
        EXPECT_EQ(run.signal, c.signal) << c.what;
        EXPECT_EQ(processes.released, c.released) << c.what;
        EXPECT_EQ(processes.ended, c.ended) << c.what;
        std::vector<std::string> copyEnds;
        for (const CopyEnd& end : run.copies) {
            copyEnds.push_back(endText(end));
        }
        EXPECT_EQ(copyEnds, c.copyEnds) << c.what;
        // Checked after the supervisor has returned, whichever way the step ended: interrupted and
        // failed steps must leave no copy unreaped either.
        processes.expectEveryCopyReaped();
    }
}

}  // namespace
