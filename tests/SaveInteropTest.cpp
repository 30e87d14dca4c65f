// Our save codec against the reference .NET BinaryFormatter (Mono), run through the test peer in
// tests/interop: files it writes must decode to the same values, and files we write must read back there.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "economy/SaveObjectCodec.h"
#include "support/SaveDump.h"

namespace {

namespace fs = std::filesystem;

// ---- saves ----

// A record as a fresh game creates it, with the start heights of the level settings.
LevelData FreshLevel(std::int32_t index) {
    return LevelData(index, 1, 1, 1, 1, 1, 1, 3.99f, -1.25f, -0.85f, -1.25f, -0.109f, -1.0f, -0.109f, 3.99f,
                     0, {}, {}, {}, {});
}

SaveObject FreshSave() {
    std::vector<LevelData> levels;
    for (std::int32_t index = 1; index <= 6; ++index) {
        levels.push_back(FreshLevel(index));
    }
    return SaveObject(std::move(levels), 1, 0);
}

// Floors of 5 x 5 cells on the 1.1 grid, going down from `top`; the tags run through `tags`.
std::vector<MineCellData> Cells(std::size_t count, float top, const std::vector<PoolTag>& tags) {
    std::vector<MineCellData> cells;
    for (std::size_t i = 0; i < count; ++i) {
        MineCellData cell;
        cell.x = 1.1f * static_cast<float>(i % 5);
        cell.z = 1.1f * static_cast<float>(i / 5 % 5);
        cell.y = top - 1.1f * static_cast<float>(i / 25);
        cell.PoolTag = tags[i % tags.size()];
        cells.push_back(cell);
    }
    return cells;
}

std::vector<MineResourceData> Pieces(std::size_t count, float x, float y) {
    static constexpr PoolTag kKinds[] = {PoolTag::Resource, PoolTag::Resource2, PoolTag::Resource3};
    std::vector<MineResourceData> pieces;
    for (std::size_t i = 0; i < count; ++i) {
        MineResourceData piece;
        piece.x = x + 0.37f * static_cast<float>(i);
        piece.y = y + 0.21f * static_cast<float>(i);
        piece.z = 0.05f * static_cast<float>(i % 9);
        piece.PoolTag = kKinds[i % 3];
        pieces.push_back(piece);
    }
    return pieces;
}

std::vector<MinerData> Miners(std::initializer_list<std::int32_t> levels) {
    std::vector<MinerData> miners;
    for (std::int32_t level : levels) {
        miners.emplace_back(level);
    }
    return miners;
}

// Mine 3 after some play, the others fresh: the shape of the reference file played.comp3.
SaveObject PlayedSave() {
    SaveObject save = FreshSave();
    save.Money = 123456;
    save.Level = 3;
    LevelData& mine = save.levels[2];
    mine =
        LevelData(3, 2, 3, 4, 3, 5, 6, -3.71f, -1.25f, -2.83f, -1.25f, -0.109f, -1.0f, -0.109f, -3.71f, 3,
                  Miners({0, 2, 2}), Cells(503, -7.7f, {PoolTag::Dirt, PoolTag::Dirt, PoolTag::RoundedCell}),
                  Pieces(7, -1.0f, -3.21f), Pieces(16, 2.3f, -0.109f));
    return save;
}

SaveObject DeepMineSave() {
    std::vector<PoolTag> everyTag;
    for (std::int32_t tag = 0; tag < 20; ++tag) {
        everyTag.push_back(static_cast<PoolTag>(tag));
    }
    SaveObject save = FreshSave();
    save.Money = 2147483000;
    LevelData& mine = save.levels[0];
    mine.cells = Cells(4321, -250.0f, everyTag);
    mine.remainingCellsOnFloor = 25;
    mine.currentY = -251.5f;
    mine.cameraPositionY = -251.5f;
    mine.miners = Miners({9, 9, 8, 8, 7, 7, 7, 6, 5, 4, 3, 2, 1, 0});
    mine.minersCount = 14;
    mine.dropedResources = Pieces(300, -1.0f, -250.0f);
    mine.stackResources = Pieces(129, 2.3f, -0.109f);
    return save;
}

// Counts on both sides of the capacities a list grows through (0, 4, 8, 16, 32), mixing empty and
// non-empty lists of both element types.
SaveObject ListSizesSave() {
    SaveObject save = FreshSave();
    const std::size_t cells[] = {0, 1, 4, 5, 8, 33};
    const std::size_t droped[] = {1, 0, 3, 16, 0, 17};
    const std::size_t stack[] = {0, 0, 4, 9, 1, 32};
    for (std::size_t i = 0; i < 6; ++i) {
        save.levels[i].cells = Cells(cells[i], -2.0f, {PoolTag::Stone, PoolTag::Coal});
        save.levels[i].dropedResources = Pieces(droped[i], 0.5f, -1.0f);
        save.levels[i].stackResources = Pieces(stack[i], 2.3f, -0.109f);
        save.levels[i].miners = std::vector<MinerData>(i, MinerData(static_cast<std::int32_t>(i)));
    }
    return save;
}

// Every field differs from record to record, and the integers reach both ends of Int32.
SaveObject DifferentRecordsSave() {
    SaveObject save;
    save.Money = INT32_MIN;
    save.Level = INT32_MAX;
    for (std::int32_t i = 0; i < 6; ++i) {
        float f = static_cast<float>(i);
        LevelData level(
            i + 1, 10 + i, 20 + i, 30 + i, 40 + i, 50 + i, 60 + i, f - 0.5f, f - 1.5f, f - 2.5f, f - 3.5f,
            f + 0.25f, f + 1.25f, f + 2.25f, f + 3.25f, i * 7, Miners({i, -i, INT32_MAX - i}),
            Cells(static_cast<std::size_t>(i) + 2, f, {static_cast<PoolTag>(19 - i)}),
            Pieces(static_cast<std::size_t>(6 - i), f, -f), Pieces(static_cast<std::size_t>(i), -f, f));
        save.levels.push_back(std::move(level));
    }
    save.levels[5].remainingCellsOnFloor = INT32_MIN;
    save.levels[4].mergeLevel = -1;
    return save;
}

// Bit patterns the formatter copies unchanged: signed zero, subnormals, infinities, NaNs with payloads.
SaveObject UnusualFloatsSave() {
    static constexpr std::uint32_t kBits[] = {0x80000000, 0x00000001, 0x807fffff, 0x7f7fffff,
                                              0xff800000, 0x7f800000, 0x7fc00000, 0xffc00000,
                                              0x7fc12345, 0x7f800001, 0xffbfffff};
    SaveObject save = FreshSave();
    LevelData& mine = save.levels[0];
    for (std::size_t i = 0; i < std::size(kBits); ++i) {
        auto value = [&](std::size_t shift) {
            return std::bit_cast<float>(kBits[(i + shift) % std::size(kBits)]);
        };
        MineCellData cell;
        cell.x = value(0);
        cell.y = value(1);
        cell.z = value(2);
        mine.cells.push_back(cell);
        MineResourceData piece;
        piece.x = value(3);
        piece.y = value(4);
        piece.z = value(5);
        mine.stackResources.push_back(piece);
    }
    mine.currentY = std::bit_cast<float>(0x80000000u);
    mine.foregroundY = std::bit_cast<float>(0x7fc12345u);
    mine.cameraPositionY = std::bit_cast<float>(0x00000001u);
    return save;
}

// The game reads only the first six, but a file may hold more.
SaveObject SevenRecordsSave() {
    SaveObject save = PlayedSave();
    save.levels.push_back(FreshLevel(7));
    save.levels[6].cells = Cells(2, 0.0f, {PoolTag::Grass});
    return save;
}

// ---- files and the peer ----

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

std::string Quote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

struct Outcome {
    int exitCode = -1;  // -1 when the command did not exit normally
    std::string out;
    std::string err;
};

// Runs a shell command with its output captured in files next to the test's other files.
Outcome RunShell(const std::string& command, const fs::path& dir) {
    fs::path out = dir / "command.out";
    fs::path err = dir / "command.err";
    int status = std::system((command + " >" + Quote(out) + " 2>" + Quote(err)).c_str());
    Outcome outcome;
    if (status != -1 && WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
    }
    outcome.out = ReadFile(out);
    outcome.err = ReadFile(err);
    return outcome;
}

const fs::path kPeerDir = fs::path(DIGDEEP_BINARY_DIR) / "interop";
const fs::path kReferenceDir = fs::path(DIGDEEP_SHARED_DIR);

std::string Peer(const std::string& arguments) {
    return "mono " + Quote(kPeerDir / "SavePeer.exe") + " " + arguments;
}

class SaveInteropBase : public testing::Test {
  protected:
    // Every test process builds the peer (a no-op once it is up to date). Without Mono this fails: the
    // interop check is part of the test run, not optional.
    void SetUp() override {
        fs::create_directories(kPeerDir);
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        for (char& c : name) {
            c = c == '/' ? '_' : c;
        }
        dir_ = kPeerDir / "work" / name;
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Outcome build = RunShell(
            "bash " + Quote(fs::path(DIGDEEP_SOURCE_DIR) / "tests/interop/build.sh") + " " + Quote(kPeerDir),
            dir_);
        ASSERT_EQ(build.exitCode, 0) << "could not build the reference-serializer peer:\n"
                                     << build.out << build.err;
    }

    // The reference serializer's file for these values.
    std::string PeerWrite(const SaveObject& save) {
        WriteFile(dir_ / "in.txt", DumpSave(save));
        Outcome written =
            RunShell(Peer("write " + Quote(dir_ / "in.txt") + " " + Quote(dir_ / "peer.comp3")), dir_);
        EXPECT_EQ(written.exitCode, 0) << written.err;
        return ReadFile(dir_ / "peer.comp3");
    }

    // The reference serializer's reading of this file, as a dump.
    Outcome PeerRead(const fs::path& file) { return RunShell(Peer("read " + Quote(file)), dir_); }

    fs::path dir_;
};

struct NamedSave {
    const char* name;
    SaveObject (*make)();
};

const NamedSave kSaves[] = {
    {"Fresh", FreshSave},
    {"Played", PlayedSave},
    {"DeepMine", DeepMineSave},
    {"ListSizes", ListSizesSave},
    {"DifferentRecords", DifferentRecordsSave},
    {"UnusualFloats", UnusualFloatsSave},
    {"SevenRecords", SevenRecordsSave},
};

void PrintTo(const NamedSave& save, std::ostream* out) {
    *out << save.name;
}

class SaveInterop : public SaveInteropBase, public testing::WithParamInterface<NamedSave> {};

TEST_P(SaveInterop, WeDecodeWhatThePeerWrites) {
    SaveObject save = GetParam().make();
    std::string file = PeerWrite(save);
    ASSERT_FALSE(file.empty());
    save_codec::DecodeResult decoded = save_codec::Decode(Bytes(file));
    ASSERT_TRUE(decoded.save.has_value()) << decoded.error;
    EXPECT_EQ(DumpSave(*decoded.save), DumpSave(save));
}

TEST_P(SaveInterop, PeerReadsWhatWeEncode) {
    SaveObject save = GetParam().make();
    std::vector<std::uint8_t> file = save_codec::Encode(save);
    WriteFile(dir_ / "ours.comp3", std::string(file.begin(), file.end()));
    Outcome read = PeerRead(dir_ / "ours.comp3");
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, DumpSave(save));
}

// Encode promises the reference serializer's own stream, not just an equivalent one.
TEST_P(SaveInterop, WeEncodeThePeersBytes) {
    SaveObject save = GetParam().make();
    std::string theirs = PeerWrite(save);
    std::vector<std::uint8_t> ours = save_codec::Encode(save);
    std::size_t same = 0;
    while (same < ours.size() && same < theirs.size() &&
           ours[same] == static_cast<std::uint8_t>(theirs[same])) {
        ++same;
    }
    EXPECT_TRUE(same == ours.size() && same == theirs.size())
        << "ours " << ours.size() << " bytes, the peer's " << theirs.size() << ", first difference at "
        << same;
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveInterop, testing::ValuesIn(kSaves),
                         [](const testing::TestParamInfo<NamedSave>& info) { return info.param.name; });

// The peer itself against the reference files, so that the checks above compare with the real thing.
using SaveInteropReference = SaveInteropBase;

TEST_F(SaveInteropReference, PeerRoundTripsFreshFileExactly) {
    Outcome read = PeerRead(kReferenceDir / "fresh.comp3");
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, DumpSave(FreshSave()));
    EXPECT_EQ(PeerWrite(FreshSave()), ReadFile(kReferenceDir / "fresh.comp3"));
}

TEST_F(SaveInteropReference, PeerAndWeReadPlayedFileAlike) {
    Outcome read = PeerRead(kReferenceDir / "played.comp3");
    ASSERT_EQ(read.exitCode, 0) << read.err;
    save_codec::DecodeResult decoded = save_codec::Decode(Bytes(ReadFile(kReferenceDir / "played.comp3")));
    ASSERT_TRUE(decoded.save.has_value()) << decoded.error;
    EXPECT_EQ(DumpSave(*decoded.save), read.out);
    EXPECT_EQ(decoded.save->levels.at(2).cells.size(), 503u);
}

TEST_F(SaveInteropReference, PeerRefusesTruncatedFile) {
    std::string file = ReadFile(kReferenceDir / "fresh.comp3");
    WriteFile(dir_ / "short.comp3", std::string_view(file).substr(0, file.size() / 2));
    Outcome read = PeerRead(dir_ / "short.comp3");
    EXPECT_NE(read.exitCode, 0);
    EXPECT_NE(read.err.find("SavePeer:"), std::string::npos) << read.err;
}

// ---- the dump itself ----

SaveObject SmallSave() {
    LevelData level = FreshLevel(2);
    level.miners = Miners({-3});
    MineCellData cell;
    cell.x = 1.0f;
    cell.PoolTag = PoolTag::Resource3;
    level.cells.push_back(cell);
    MineResourceData piece;
    piece.y = -2.0f;
    piece.PoolTag = PoolTag::Coal;
    level.stackResources.push_back(piece);
    return SaveObject({level}, 2, -7);
}

constexpr std::string_view kSmallDump =
    "SaveObject\nMoney -7\nLevel 2\nlevels 1\n"
    "LevelData\nmergeLevel 1\nincomeLevel 1\naddMinerLevel 1\ntrolleyLevel 1\nconveyorLevel 1\nminersCount "
    "1\n"
    "mineIndex 2\nminers 1\nMinerData -3\n"
    "currentY 407f5c29\ncurrentBackgroundY bfa00000\nforegroundY bf59999a\nbackgroundY bfa00000\n"
    "conveyorRailsPosition bf800000\nconveyorBucketsPosition bddf3b64\nconveyorCheckPositionsY bddf3b64\n"
    "cameraPositionY 407f5c29\nremainingCellsOnFloor 0\n"
    "cells 1\nMineCellData 3f800000 00000000 00000000 19\ndropedResources 0\n"
    "stackResources 1\nMineResourceData 00000000 c0000000 00000000 7\nend\n";

TEST(SaveDump, WritesTheDocumentedText) {
    EXPECT_EQ(DumpSave(SmallSave()), kSmallDump);
}

TEST(SaveDump, ParsesWhatItWrites) {
    EXPECT_EQ(ParseSaveDump(kSmallDump), SmallSave());
    SaveObject played = PlayedSave();
    EXPECT_EQ(ParseSaveDump(DumpSave(played)), played);
    std::string special = DumpSave(UnusualFloatsSave());
    std::optional<SaveObject> parsed = ParseSaveDump(special);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(DumpSave(*parsed), special);  // by text: NaN never compares equal
}

TEST(SaveDump, RefusesAnythingElse) {
    struct Edit {
        std::string_view from, to;
    };
    const Edit kEdits[] = {
        {"end\n", ""},                                 // ends early
        {"end\n", "end\nend\n"},                       // text after the end
        {"end\n", "end"},                              // last line without newline
        {"cells 1\n", "cells null\n"},                 // an absent list
        {"MinerData -3\n", "null\n"},                  // an absent element
        {"miners 1\n", "miners -1\n"},                 // negative count
        {"levels 1\n", "levels 2\n"},                  // count larger than the records
        {"Money -7", "Money 2147483648"},              // past Int32
        {"Money -7", "Money +7"},                      // sign the writer never uses
        {"Money -7", "Money  -7"},                     // two spaces
        {"3f800000", "3f80000"},                       // seven hex digits
        {"3f800000", "3f80000g"},                      // not hex
        {"c0000000 00000000 7", "c0000000 00000000"},  // a word missing
        {"incomeLevel 1\naddMinerLevel 1", "addMinerLevel 1\nincomeLevel 1"},  // fields out of order
        {"MineCellData 3f", "MineResourceData 3f"},                            // wrong element class
    };
    for (const Edit& edit : kEdits) {
        std::string text(kSmallDump);
        std::size_t at = text.find(edit.from);
        ASSERT_NE(at, std::string::npos) << edit.from;
        text.replace(at, edit.from.size(), edit.to);
        EXPECT_FALSE(ParseSaveDump(text).has_value()) << text;
    }
    EXPECT_TRUE(ParseSaveDump(std::string(kSmallDump).replace(kSmallDump.find("3f800000"), 8, "3F800000")));
}

}  // namespace
