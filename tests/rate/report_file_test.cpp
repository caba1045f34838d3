// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The report file when its writing fails after the temporary file was
// made: a file size limit (RLIMIT_FSIZE) makes the write fail as a full
// disk does. The report there stays as it was, and no temporary file is
// left.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "rate/report_file.hpp"
#include "support/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& path)
{
    std::ifstream file{path, std::ios::binary};
    return {std::istreambuf_iterator<char>{file}, std::istreambuf_iterator<char>{}};
}

// Limits the size of the files this process writes, for the test's length.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        // Past the limit a write fails with EFBIG rather than ending the
        // process with SIGXFSZ.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(ReportFile, AWriteThatFailsLeavesTheReportThereAndNoTemporaryFile)
{
    const fs::path folder = tevu::testing::scratchFolder("tevu-report-file");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path report = folder / "report.json";
    std::ofstream{report} << "the report of an earlier run\n";

    // A report larger than the C library's buffer fails as it is written;
    // a smaller one only once the buffer is pushed out.
    for (const std::size_t size : {200000, 1000}) {
        std::string error;
        {
            const FileSizeLimit limit{100};
            EXPECT_TRUE(tevu::rate::checkReportPath(report.string(), error)) << error;
            EXPECT_FALSE(
                tevu::rate::writeReportFile(report.string(), std::string(size, 'x'), error))
                << size;
        }
        EXPECT_EQ(error, "File too large") << size;
        EXPECT_EQ(fileText(report), "the report of an earlier run\n") << size;
        std::size_t entries = 0;
        for (const auto& entry : fs::directory_iterator{folder}) {
            EXPECT_EQ(entry.path().filename(), "report.json") << size << ": left behind";
            ++entries;
        }
        EXPECT_EQ(entries, 1u) << size;
        EXPECT_FALSE(fs::exists(tevu::rate::temporaryPathBeside(report.string(), getpid())));
    }

    std::string error;
    // Within the limit the same call replaces it.
    EXPECT_TRUE(tevu::rate::writeReportFile(report.string(), "{}\n", error)) << error;
    EXPECT_EQ(fileText(report), "{}\n");

    // A file of the temporary file's name is someone's: it is never
    // overwritten, and the report cannot be written.
    const std::string taken = tevu::rate::temporaryPathBeside(report.string(), getpid());
    std::ofstream{taken} << "someone's\n";
    EXPECT_FALSE(tevu::rate::checkReportPath(report.string(), error));
    EXPECT_EQ(error, "File exists");
    EXPECT_EQ(fileText(taken), "someone's\n");
    EXPECT_EQ(fileText(report), "{}\n");
    fs::remove_all(folder);
}

}  // namespace
