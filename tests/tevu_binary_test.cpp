// The tevu program end to end: what it writes, when, and its exit status.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "program_under_test.hpp"

namespace {

#if defined(TEVU_UNDER_EMULATOR)
// Runs the program as a child process and judges it from outside, by its output text and its exit
// status. Most cases go through runTevu, which forks, redirects the child's streams, optionally
// lowers its address space and replaces the child with the program. The parent then empties the
// pipes before it collects the status. The terminal case uses a pseudo-terminal instead, because
// it has to look at the output while the program is still running.
constexpr bool underEmulator = true;
#else
constexpr bool underEmulator = false;
#endif

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in its own nested #if because a preprocessor without __has_feature could
// not parse the call, even behind a defined() check on the same line.
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
#else
constexpr bool underAddressSanitizer = false;
#endif

// Used with regex_match, which must consume the whole text, so an extra line or a missing final
// newline fails.
const std::regex twoLines("tevu estimating\\.\\.\\.\ntime consumption: [0-9]+\n");

struct RunResult {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// By default standard output is captured and the child inherits the address-space limit of the
// test. With stdoutToDevFull there is no output pipe, so RunResult::out stays empty.
struct RunOptions {
    std::vector<std::string> arguments;
    bool stdoutToDevFull = false;
    std::optional<rlim_t> addressSpaceLimit;
};

// Runs in the forked child and never returns to the test code. The argv pointers point into the
// strings of `copies`, so they are gathered only after the last insertion, which could move those
// strings.
[[noreturn]] void execTevu(const std::vector<std::string>& arguments)
{
    std::vector<std::string> copies(std::begin(programLaunch), std::end(programLaunch));
    const std::string program = copies.front();
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process, which exit would run and flush a second time.
    _exit(127);
}

// Waits for the child, starting again when a signal interrupts the wait. A child killed by a
// signal gives -1, which no expected exit status can equal.
int exitStatus(pid_t child)
{
    int raw = 0;
    while (waitpid(child, &raw, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Reads both pipes until the child closes them.
void drain(int outFd, int errFd, RunResult& result)
{
    // Both pipes are watched together: reading one to its end first could deadlock, with the child
    // blocked on the other once it is full. poll skips an entry whose descriptor is negative,
    // which is how a missing or finished pipe drops out.
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = (outFd >= 0) + (errFd >= 0);
    if (outFd < 0) {
        fds[0].fd = -1;
    }
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int k = 0; k < 2; ++k) {
            // Any event leads to a read, not just POLLIN: a closed pipe may report only POLLHUP,
            // and the read of 0 bytes is what ends that stream.
            if (fds[k].fd < 0 || fds[k].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(fds[k].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[k]->append(buffer, static_cast<std::size_t>(got));
            } else {
                close(fds[k].fd);
                fds[k].fd = -1;
                --open;
            }
        }
    }
}

RunResult runTevu(const RunOptions& options)
{
    int outPipe[2] = {-1, -1};
    int errPipe[2];
    if ((!options.stdoutToDevFull && pipe(outPipe) != 0) || pipe(errPipe) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        const int outFd = options.stdoutToDevFull ? open("/dev/full", O_WRONLY) : outPipe[1];
        dup2(outFd, STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        if (options.addressSpaceLimit) {
            // Set after the redirections and just before exec, which preserves resource limits, so
            // it binds the program and not the test process.
            const rlimit limit{*options.addressSpaceLimit, *options.addressSpaceLimit};
            setrlimit(RLIMIT_AS, &limit);
        }
        execTevu(options.arguments);
    }
    RunResult result;
    if (!options.stdoutToDevFull) {
        close(outPipe[1]);
    }
    // The parent must give up its copies of the write ends, or drain would never see end of file.
    close(errPipe[1]);
    drain(options.stdoutToDevFull ? -1 : outPipe[0], errPipe[0], result);
    // Collected only after draining: a child blocked on a full pipe would never exit.
    result.status = exitStatus(child);
    return result;
}

TEST(TevuProgram, WritesExactlyTwoLinesWhateverTheArguments)
{
    const std::vector<std::vector<std::string>> argumentLists = {
        {},
        {"--help"},
        {"-v", "extra", "--benchmark_filter=arith", ""},
    };
    for (const auto& arguments : argumentLists) {
        RunOptions options;
        options.arguments = arguments;
        const RunResult run = runTevu(options);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(std::regex_match(run.out, twoLines)) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

TEST(TevuProgram, OnATerminalTheBannerIsOutBeforeTheBatteryEnds)
{
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        execTevu({});
    }
    std::string screen;
    while (screen.find('\n') == std::string::npos) {
        char buffer[256];
        const ssize_t got = read(master, buffer, sizeof buffer);
        // Also keeps the loop from spinning when the program ends without printing a newline.
        ASSERT_GT(got, 0) << "terminal closed before the banner arrived";
        screen.append(buffer, static_cast<std::size_t>(got));
    }
    // The banner has arrived on its own: the battery is still running and
    // nothing more is waiting.
    EXPECT_EQ(screen, "tevu estimating...\r\n");
    int raw = 0;
    // With WNOHANG, waitpid returns 0 while the child is still running.
    EXPECT_EQ(waitpid(child, &raw, WNOHANG), 0) << "tevu had already ended when its banner arrived";
    pollfd pending{master, POLLIN, 0};
    EXPECT_EQ(poll(&pending, 1, 0), 0);

    for (;;) {
        char buffer[256];
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) {
            break;  // EIO once the program has closed the terminal
        }
        screen.append(buffer, static_cast<std::size_t>(got));
    }
    close(master);
    EXPECT_EQ(exitStatus(child), 0);
    EXPECT_TRUE(std::regex_match(screen, std::regex("tevu estimating\\.\\.\\.\r\ntime consumption: [0-9]+\r\n")))
        << screen;
}

TEST(TevuProgram, AReportThatCannotBeWrittenFailsWithStatus1)
{
    RunOptions options;
    // /dev/full opens normally but fails every write with ENOSPC, whose system text ends the
    // expected message.
    options.stdoutToDevFull = true;
    const RunResult run = runTevu(options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tevu: cannot write the report to standard output: No space left on device\n");
}

TEST(TevuProgram, ATestArrayThatCannotBeObtainedFailsWithStatus1)
{
    if (underAddressSanitizer || underEmulator) {
        GTEST_SKIP() << "the sanitizer or the emulator reserves more address space than any limit here allows";
    }
    // Raise the address-space limit step by step from below what the program
    // needs to start: the first run that starts is one whose first test array
    // (1000000 bytes) no longer fits.
    constexpr rlim_t step = 256 * 1024;
    for (rlim_t limit = 4 * 1024 * 1024; limit <= 512 * 1024 * 1024; limit += step) {
        RunOptions options;
        options.addressSpaceLimit = limit;
        const RunResult run = runTevu(options);
        // A success means the search passed the limits where only the array fails to fit, so going
        // higher would be pointless.
        ASSERT_NE(run.status, 0) << "the whole run fitted below " << limit << " bytes";
        if (run.err.find("cannot allocate") == std::string::npos) {
            continue;  // did not get as far as the battery
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(std::regex_match(
            run.err, std::regex("tevu: cannot allocate a test array of 500000 elements of [0-9]+ bytes "
                                "\\([0-9]+ bytes\\)\n")))
            << run.err;
        EXPECT_EQ(run.out.find("time consumption"), std::string::npos) << "a failed run reported a time";
        return;
    }
    FAIL() << "tevu never reached its battery under any limit tried";
}

}  // namespace
