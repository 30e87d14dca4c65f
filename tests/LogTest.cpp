#include <gtest/gtest.h>

#include "engine/Log.h"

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
        LogCapture inner;
        Log::Info("inner");
        EXPECT_EQ(inner.Entries().size(), 1u);
    }
    Log::Info("outer");
    ASSERT_EQ(outer.Entries().size(), 1u);
    EXPECT_EQ(outer.Entries()[0].message, "outer");
}
