// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The tevu program end to end: what it writes, when, its exit status, and that
// its figure is the time of its own run.
//
// Left out on Windows, where the mechanism does not exist: the run on a
// pseudo-terminal (forkpty is POSIX; a Windows console is another kind of
// device, with no terminal line discipline to read the banner back from), and
// the address-space limit that makes a test array fail (Windows has no
// per-process address-space limit; the kernel tests' refusing heap shows a
// failed test array there, through the very kernel and message code).
//
// Under WASI these tests are built for the machine that runs node and start
// node with tevu.wasm (tests/program/host/); a memory limit for the
// WebAssembly program takes the place of the address-space limit.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "program/run_tevu.hpp"

#if !defined(_WIN32)
#include <poll.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

namespace {

using namespace tevu::program;
using std::chrono::duration_cast;
using std::chrono::nanoseconds;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
#else
constexpr bool underAddressSanitizer = false;
#endif

#if defined(TEVU_UNDER_EMULATOR)
constexpr bool underEmulator = true;
#else
constexpr bool underEmulator = false;
#endif

// Under qemu-user a whole run takes most of a minute, so an emulated Linux
// target runs the program once, for the shared checks of TevuRun, and leaves
// the runs that need a setup of their own (a terminal, an unwritable output)
// to the native builds, which run the same C library code on the host.
// Windows keeps its own: its C runtime is another, and wine runs it at speed.
// So does WASI under node (TEVU_UNDER_WASI), with a C library of its own.
#if defined(TEVU_UNDER_EMULATOR) && !defined(_WIN32) && !defined(TEVU_UNDER_WASI)
#define TEVU_SKIP_UNDER_QEMU() GTEST_SKIP() << "under qemu-user the program runs once, for TevuRun"
#else
#define TEVU_SKIP_UNDER_QEMU() static_cast<void>(0)
#endif

// True when this process, and so the program it starts, runs under wine,
// whose start of every process is part of the time a caller measures.
bool runsUnderWine()
{
#if defined(_WIN32)
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

// The figure of a report made of exactly the two lines, each ending in `end`;
// nothing when the text is anything else.
std::optional<std::string> reportedFigure(const std::string& text, const std::string& end)
{
    const std::string banner = "tevu estimating..." + end;
    const std::string label = "time consumption: ";
    if (text.rfind(banner + label, 0) != 0 || text.size() < end.size() ||
        text.compare(text.size() - end.size(), end.size(), end) != 0) {
        return std::nullopt;
    }
    const std::size_t from = banner.size() + label.size();
    std::string digits = text.substr(from, text.size() - end.size() - from);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return digits;
}

// True when `text` is one line of `start`, a non-empty middle that the
// predicate accepts, and `end`.
template <typename Middle>
bool isLine(const std::string& text, const std::string& start, const std::string& end,
            Middle accepts)
{
    if (text.size() <= start.size() + end.size() || text.rfind(start, 0) != 0 ||
        text.compare(text.size() - end.size(), end.size(), end) != 0) {
        return false;
    }
    const std::string middle = text.substr(start.size(), text.size() - start.size() - end.size());
    return middle.find_first_of("\r\n") == std::string::npos && accepts(middle);
}

// Every output-only check reads one run: under an emulator a run takes most
// of a minute. The arguments would change what most programs do; tevu
// ignores them.
class TevuRun : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RunOptions options;
        options.arguments = {"--help", "-v", "extra", "--benchmark_filter=arith", ""};
        run = runTevu(options);
    }

    void SetUp() override { ASSERT_TRUE(run.started) << "tevu could not be started"; }

    static RunResult run;
};

RunResult TevuRun::run;

TEST_F(TevuRun, ExitsWith0AfterExactlyTheTwoLinesWhateverTheArguments)
{
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(reportedFigure(run.out, lineEnd)) << run.out;
    EXPECT_EQ(run.err, "");
}

TEST_F(TevuRun, ReportsTheTimeOfItsOwnRun)
{
    const std::optional<std::string> figure = reportedFigure(run.out, lineEnd);
    ASSERT_TRUE(figure) << run.out;
    ASSERT_LE(figure->size(), 19u) << "a figure of more than 19 digits: " << *figure;
    const std::uint64_t reported = std::stoull(*figure);
    const std::uint64_t wallNs =
        static_cast<std::uint64_t>(duration_cast<nanoseconds>(run.wall).count());

    // The battery runs inside the process's life. Both clock readings are
    // whole microseconds, so the figure may exceed the true interval by one.
    EXPECT_LE(reported * 1000, wallNs + 1000)
        << "tevu reported " << reported << " us for a process that lived " << wallNs << " ns";

    if (!runsUnderWine()) {
        // Starting the process and writing two lines take milliseconds, the
        // battery seconds: most of the process's life is the timed battery,
        // on a loaded machine as on an idle one.
        EXPECT_GE(reported * 1000, wallNs / 2)
            << "tevu reported " << reported << " us for a process that lived " << wallNs << " ns";
    } else {
        // wine's start of the process can take longer than the battery, so
        // the process's life bounds the figure from above only. From below:
        // the arithmetic rows make 7 x 10000 x 5000 iterations, each dividing
        // a value the previous iteration stored (store-to-load forwarding and
        // the divider, over ten cycles on any x86 core): more than half a
        // second even at 6 GHz. 100 ms is a floor no processor goes under and
        // far above a figure of zero or of a few microseconds.
        EXPECT_GE(reported, 100000u) << "tevu reported " << reported << " us for its battery";
    }
}

TEST(TevuProgram, AReportThatCannotBeWrittenFailsWithStatus1)
{
    TEVU_SKIP_UNDER_QEMU();
    RunOptions options;
    options.output = StandardOutput::unwritable;
    const RunResult run = runTevu(options);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.status, 1);
#if !defined(_WIN32)
    EXPECT_EQ(run.err,
              "tevu: cannot write the report to standard output: No space left on device\n");
#else
    // The cause is in the C runtime's words, which differ between its
    // versions (and wine's): one line, naming a cause.
    EXPECT_TRUE(isLine(run.err, "tevu: cannot write the report to standard output: ", "\r\n",
                       [](const std::string&) { return true; }))
        << run.err;
#endif
}

#if !defined(_WIN32)

TEST(TevuProgram, OnATerminalTheBannerIsOutBeforeTheBatteryEnds)
{
    TEVU_SKIP_UNDER_QEMU();
    const TerminalRun run = startTevuOnTerminal();
    ASSERT_GE(run.processId, 0);
    std::string screen;
    while (screen.find('\n') == std::string::npos) {
        char buffer[256];
        const ssize_t got = read(run.terminal, buffer, sizeof buffer);
        ASSERT_GT(got, 0) << "terminal closed before the banner arrived";
        screen.append(buffer, static_cast<std::size_t>(got));
    }
    // The banner has arrived on its own: the battery is still running and
    // nothing more is waiting.
    EXPECT_EQ(screen, "tevu estimating...\r\n");
    EXPECT_TRUE(stillRunning(run.processId)) << "tevu had already ended when its banner arrived";
    pollfd pending{run.terminal, POLLIN, 0};
    EXPECT_EQ(poll(&pending, 1, 0), 0);

    for (;;) {
        char buffer[256];
        const ssize_t got = read(run.terminal, buffer, sizeof buffer);
        if (got <= 0) {
            break;  // EIO once the program has closed the terminal
        }
        screen.append(buffer, static_cast<std::size_t>(got));
    }
    close(run.terminal);
    EXPECT_EQ(waitForExit(run.processId), 0);
    EXPECT_TRUE(reportedFigure(screen, "\r\n")) << screen;
}

TEST(TevuProgram, ATestArrayThatCannotBeObtainedFailsWithStatus1)
{
    if (underAddressSanitizer || underEmulator) {
        GTEST_SKIP() << "the sanitizer or the emulator reserves more address space than any limit "
                        "here allows";
    }
    // Raise the address-space limit step by step from below what the program
    // needs to start: the first run that starts is one whose first test array
    // (1000000 bytes) no longer fits.
    constexpr std::uint64_t step = 256 * 1024;
    for (std::uint64_t limit = 4 * 1024 * 1024; limit <= 512 * 1024 * 1024; limit += step) {
        RunOptions options;
        options.addressSpaceLimit = limit;
        const RunResult run = runTevu(options);
        ASSERT_TRUE(run.started);
        ASSERT_NE(run.status, 0) << "the whole run fitted below " << limit << " bytes";
        if (run.err.find("cannot allocate") == std::string::npos) {
            continue;  // did not get as far as the battery
        }
        EXPECT_EQ(run.status, 1);
        // The message names the element size and the array's size in bytes:
        // "<digits> bytes (<digits> bytes" between its fixed ends.
        const auto namesSizes = [](const std::string& sizes) {
            const std::size_t elementEnd = sizes.find_first_not_of("0123456789");
            const std::string between = " bytes (";
            if (elementEnd == 0 || elementEnd == std::string::npos ||
                sizes.compare(elementEnd, between.size(), between) != 0) {
                return false;
            }
            const std::size_t arrayStart = elementEnd + between.size();
            const std::size_t arrayEnd = sizes.find_first_not_of("0123456789", arrayStart);
            return arrayEnd != arrayStart && arrayEnd != std::string::npos &&
                   sizes.substr(arrayEnd) == " bytes";
        };
        EXPECT_TRUE(isLine(run.err, "tevu: cannot allocate a test array of 500000 elements of ",
                           ")\n", namesSizes))
            << run.err;
        EXPECT_EQ(run.out.find("time consumption"), std::string::npos)
            << "a failed run reported a time";
        return;
    }
    FAIL() << "tevu never reached its battery under any limit tried";
}

#endif

#if defined(TEVU_UNDER_WASI)

// A WebAssembly program's memory is its linear memory, which the runner caps
// as setrlimit caps an address space. The program starts in a little over
// 1 MiB (its stack's megabyte and its data) and the heap grows the memory
// from there: under a 1.5 MiB cap the first test array (1000000 bytes) does
// not fit; under 4 MiB the arrays of 2 and 4 bytes do (each released before
// the next) and the first of 8 bytes (4000000 bytes, the shift kernel's)
// does not.
struct MemoryLimitCase {
    const char* what;
    std::uint64_t limit;
    const char* message;
};

const MemoryLimitCase memoryLimitCases[] = {
    {"1.5 MiB", 3u << 19,
     "tevu: cannot allocate a test array of 500000 elements of 2 bytes (1000000 bytes)\n"},
    {"4 MiB", 4u << 20,
     "tevu: cannot allocate a test array of 500000 elements of 8 bytes (4000000 bytes)\n"},
};

TEST(TevuProgram, UnderWasiATestArrayBeyondTheMemoryLimitFailsWithStatus1)
{
    for (const MemoryLimitCase& c : memoryLimitCases) {
        RunOptions options;
        options.wasiMemoryLimit = c.limit;
        const RunResult run = runTevu(options);
        ASSERT_TRUE(run.started) << c.what;
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.err, c.message) << c.what;
        // The banner is out, the report never is.
        EXPECT_EQ(run.out, "tevu estimating...\n") << c.what;
    }
}

#endif

}  // namespace
