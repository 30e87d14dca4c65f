#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/platform/Files.h"
#include "support/TempDir.h"
#include "support/TestBytes.h"

namespace {
namespace fs = std::filesystem;

// A link left at the name of this process's temporary file (by an earlier process of the same id, or put
// there) is not written through: the file it leads to keeps its bytes, and the new file is a regular one.
TEST(ReplaceAtomically, NeverWritesThroughALinkAtItsTemporaryName) {
    TempDir dir;
    const fs::path path = dir.path() / "GameSave.comp3";
    const fs::path elsewhere = dir.path() / "someone-elses-file";
    const std::vector<std::uint8_t> theirs = {9, 9, 9, 9};
    WriteBytes(elsewhere, theirs);
    fs::create_symlink(elsewhere, path.string() + ".tmp-" + std::to_string(::getpid()));

    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    std::string error;
    ASSERT_TRUE(engine::files::ReplaceAtomically(path.string(), bytes, error)) << error;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(ReadBytes(elsewhere), theirs);
    EXPECT_FALSE(fs::exists(fs::symlink_status(path.string() + ".tmp-" + std::to_string(::getpid()))));
}

}  // namespace
