/*
 * Opens a Timeline on a path where something may already stand and checks both the answer and what
 * is left on disk. Each table case gets a fresh temporary folder, and its maker sets up the path
 * itself and, for links, a second path beside it. The same loop then checks either the written
 * file or an untouched refusal, so a new case needs only a table row.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "app/Timeline.h"
#include "support/TempDir.h"
#include "support/TestBytes.h"

namespace {
namespace fs = std::filesystem;

std::string Text(const fs::path& path) {
    const auto bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

const std::string kOld = "a player's notes\n";

// What stands where the timeline goes: a new path or a regular file takes the CSV; anything else is refused
// with its reason and left exactly as it was (a link's target too).
TEST(TimelineFile, IsWrittenOnlyAsANewOrAReplacedRegularFile) {
    struct Case {
        const char* name;
        std::function<bool(const fs::path& at, const fs::path& beside)> make;  // false: cannot be made here
        bool written;
        const char* why;  // part of the refusal
    };
    const Case cases[] = {
        {"nothing", [](const fs::path&, const fs::path&) { return true; }, true, ""},
        {"a regular file",
         [](const fs::path& at, const fs::path&) {
             WriteBytes(at, {kOld.begin(), kOld.end()});
             return true;
         },
         true, ""},
        {"a link to a regular file",
         [](const fs::path& at, const fs::path& beside) {
             WriteBytes(beside, {kOld.begin(), kOld.end()});
             fs::create_symlink(beside, at);
             return true;
         },
         false, "symbolic link"},
        {"a link to nothing",
         [](const fs::path& at, const fs::path& beside) {
             // The target is never created, so a write that followed the link would make it
             // appear, and the later comparison with the old text would fail.
             fs::create_symlink(beside, at);
             return true;
         },
         false, "symbolic link"},
        {"a folder", [](const fs::path& at, const fs::path&) { return fs::create_directory(at); }, false,
         "folder"},
        {"a FIFO", [](const fs::path& at, const fs::path&) { return ::mkfifo(at.c_str(), 0644) == 0; }, false,
         "not a regular file"},
        {"a device (as root)",
         [](const fs::path& at, const fs::path&) {
             // Without the privilege to make device nodes this call fails, the maker returns false
             // and the case is skipped.
             return ::mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;  // the full device
         },
         false, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path at = dir.path() / "timeline.csv";
        const fs::path beside = dir.path() / "elsewhere.txt";
        if (!c.make(at, beside)) {
            std::printf("(skipped %s: it cannot be made here)\n", c.name);
            continue;
        }
        // symlink_status does not follow links, so a link reads as a link and not as its target.
        const fs::file_type before = fs::symlink_status(at).type();
        Timeline timeline;
        std::string error;
        EXPECT_EQ(timeline.Open(at.string(), error), c.written) << error;
        if (c.written) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at)));
            // The timeline is still open here, so the header must reach the disk during Open, and
            // a replaced file must have lost its old text.
            EXPECT_EQ(Text(at), std::string(Timeline::kHeader) + "\n");
        } else {
            EXPECT_NE(error.find(c.why), std::string::npos) << error;
            EXPECT_EQ(fs::symlink_status(at).type(), before);
            if (fs::exists(beside)) {
                EXPECT_EQ(Text(beside), kOld);
            }
        }
        // Nothing else was left in the folder.
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
        // Two entries are right only when a link's target exists; a leftover temporary file would
        // raise the count.
        EXPECT_EQ(entries, fs::exists(beside) ? 2u : 1u);
    }
}

}  // namespace
