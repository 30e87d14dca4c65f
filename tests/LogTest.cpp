#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/base/Log.h"
#include "support/TempDir.h"

using engine::Log;
using engine::LogCapture;
using engine::LogLevel;

TEST(Log, CaptureSeesEveryLevelInOrder) {
    LogCapture capture;
    Log::Info("one");
    Log::Warning("two");
    Log::Error("three");
    ASSERT_EQ(capture.Entries().size(), 3u);
    EXPECT_EQ(capture.Entries()[1].level, LogLevel::Warning);
    EXPECT_EQ(capture.Messages(LogLevel::Error), std::vector<std::string>{"three"});
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "one"));
    EXPECT_FALSE(capture.Contains(LogLevel::Error, "one"));
}

TEST(Log, InnerCaptureTakesMessagesUntilItEnds) {
    LogCapture outer;
    {
        // The capture ends with this block. Until then it hides messages from the outer one, which
        // therefore holds a single entry at the end.
        LogCapture inner;
        Log::Info("inner");
        EXPECT_EQ(inner.Entries().size(), 1u);
    }
    Log::Info("outer");
    ASSERT_EQ(outer.Entries().size(), 1u);
    EXPECT_EQ(outer.Entries()[0].message, "outer");
}

namespace {
// Binary mode keeps line ends as written, so the text can be compared byte for byte.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

// The file takes every level whatever the print level; the run before is kept once, not run after run.
TEST(LogFile, TakesEveryLevelAndKeepsOnlyThePreviousRun) {
    TempDir dir;
    const auto path = dir.path() / "game.log", previous = dir.path() / "game.old.log";
    std::string error;
    // The print level is raised to show that it does not filter the file: the info lines still
    // arrive.
    Log::SetPrintLevel(LogLevel::Error);
    // Each opening moves the file of the run before to the second name, replacing what was there.
    // At the third opening "second" is moved and "first" is lost, which leaves two files in the
    // folder.
    for (const char* run : {"first", "second", "third"}) {
        ASSERT_TRUE(Log::OpenFile(path.string(), previous.string(), error)) << error;
        Log::Info(run);
        Log::Warning("careful");
    }
    Log::CloseFile();
    Log::SetPrintLevel(LogLevel::Info);
    EXPECT_EQ(error, "");
    EXPECT_EQ(FileText(path), "[info] third\n[warning] careful\n");
    EXPECT_EQ(FileText(previous), "[info] second\n[warning] careful\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// A long session stops at the size limit with one line saying so, rather than filling the disk.
TEST(LogFile, StopsAtItsSizeLimit) {
    TempDir dir;
    const auto path = dir.path() / "game.log";
    std::string error;
    ASSERT_TRUE(Log::OpenFile(path.string(), (dir.path() / "old.log").string(), error, 100));
    Log::SetPrintLevel(LogLevel::Error);  // the terminal is not under test here
    for (int i = 0; i < 50; ++i) Log::Info("line " + std::to_string(i));
    Log::SetPrintLevel(LogLevel::Info);
    Log::CloseFile();
    const std::string text = FileText(path);
    EXPECT_EQ(text.rfind("[info] line 0\n", 0), 0u);
    EXPECT_NE(text.find("[warning] The log file is full"), std::string::npos);
    EXPECT_EQ(text.find("line 49"), std::string::npos);
    // The bound is looser than the limit because the closing warning is in the file too.
    EXPECT_LT(text.size(), 200u);
}

TEST(LogFile, AFolderThatCannotHoldItIsTold) {
    TempDir dir;
    std::string error;
    // Opening does not create the missing folder; it returns false and puts the reason in the
    // error string.
    EXPECT_FALSE(Log::OpenFile((dir.path() / "missing" / "game.log").string(),
                               (dir.path() / "missing" / "old.log").string(), error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    Log::Info("nowhere");  // no file: nothing breaks
}
