// The fast way in of the save decoder: it must take every stream Encode writes, and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "economy/CellLimits.h"
#include "economy/PieceLimits.h"
#include "economy/SaveObjectCodec.h"
#include "support/AllocationCounter.h"
#include "support/TestBytes.h"

namespace {

LevelData Fresh(std::int32_t index) {
    return LevelData(index, 1, 1, 1, 1, 1, 1, 3.99f, -1.25f, -0.85f, -1.25f, -0.109f, -1.0f, -0.109f, 3.99f,
                     0, {}, {}, {}, {});
}

template <typename Piece>
std::vector<Piece> Pieces(std::size_t count, std::int32_t firstTag) {
    std::vector<Piece> pieces(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto f = static_cast<float>(i);
        pieces[i] = {0.5f * f, -1.1f * f, 0.25f, static_cast<PoolTag>(firstTag + static_cast<int>(i % 4))};
    }
    return pieces;
}

SaveObject SixFresh() {
    std::vector<LevelData> levels;
    for (std::int32_t index = 1; index <= 6; ++index) levels.push_back(Fresh(index));
    return SaveObject(std::move(levels), 1, 0);
}

// A few pieces of each kind and miners in two mines: small enough to change every byte of it.
SaveObject Small() {
    SaveObject save = SixFresh();
    save.Money = 9876;
    save.levels[0].miners = {MinerData(1), MinerData(4)};
    save.levels[0].cells = Pieces<MineCellData>(5, 2);
    save.levels[0].stackResources = Pieces<MineResourceData>(1, 0);
    save.levels[2].miners = {MinerData(3)};
    save.levels[2].dropedResources = Pieces<MineResourceData>(3, 1);
    return save;
}

struct Case {
    const char* name;
    SaveObject save;
};

std::vector<Case> Saves() {
    std::vector<Case> cases;
    cases.push_back({"six fresh mines", SixFresh()});
    cases.push_back({"no mines", SaveObject({}, 0, 0)});
    cases.push_back({"small", Small()});
    SaveObject odd = Small();
    odd.Money = std::numeric_limits<std::int32_t>::min();
    odd.levels[1].currentY = std::bit_cast<float>(0x7FC01234u);  // a NaN with a payload
    odd.levels[1].foregroundY = -0.0f;
    odd.levels[4].cells = {{std::numeric_limits<float>::infinity(), 0, 0, static_cast<PoolTag>(-7)}};
    odd.levels.push_back(Fresh(7));  // more mines than the game plays
    cases.push_back({"odd values", odd});
    // Counts around where the backing array's tail changes kind: none, one null, a short run, a long run.
    for (std::size_t count : {1u, 3u, 4u, 5u, 256u, 257u, 513u}) {
        SaveObject save = SixFresh();
        save.levels[5].cells = Pieces<MineCellData>(count, 0);
        save.levels[5].dropedResources = Pieces<MineResourceData>(count, 1);
        cases.push_back({"list growth", save});
    }
    // Empty lists of both kinds next to each other and apart share their backing arrays differently.
    SaveObject empties = SixFresh();
    empties.levels[1].dropedResources = Pieces<MineResourceData>(2, 0);
    empties.levels[3].cells = Pieces<MineCellData>(1, 0);
    cases.push_back({"empties between full lists", empties});
    return cases;
}

// What each way in makes of the bytes, as bytes again (saves with NaNs do not compare equal).
std::vector<std::uint8_t> Direct(const std::vector<std::uint8_t>& bytes) {
    const std::optional<SaveObject> save = save_codec::DecodeAsWritten(bytes);
    return save ? save_codec::Encode(*save) : std::vector<std::uint8_t>{};
}
std::vector<std::uint8_t> General(const std::vector<std::uint8_t>& bytes) {
    const save_codec::DecodeResult result = save_codec::DecodeGraph(bytes);
    return result.save ? save_codec::Encode(*result.save) : std::vector<std::uint8_t>{};
}

std::size_t Find(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& pattern) {
    const auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    if (at == bytes.end()) throw std::runtime_error("pattern not in the stream");
    return static_cast<std::size_t>(at - bytes.begin());
}

void PutI32(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

}  // namespace

TEST(SaveObjectDirectDecode, TakesEveryStreamTheEncoderWrites) {
    for (const Case& c : Saves()) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = save_codec::Encode(c.save);
        EXPECT_EQ(Direct(bytes), bytes);
        EXPECT_EQ(General(bytes), bytes);
    }
    // And the files the reference serializer wrote, which are what we write too.
    for (const std::string name : {"fresh.comp3", "played.comp3"}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> bytes = ReadBytes(TestData(name));
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(Direct(bytes), bytes);
    }
}

// Every one-byte change of a small save: whatever the fast way takes is what Encode writes for the save it
// returns and what the general way reads; everything else is left to the general way.
TEST(SaveObjectDirectDecode, TakesNothingTheEncoderWouldNotWrite) {
    const std::vector<std::uint8_t> bytes = save_codec::Encode(Small());
    std::size_t taken = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        for (std::uint8_t change : {0x01, 0x80, 0xFF}) {
            std::vector<std::uint8_t> changed = bytes;
            changed[at] = static_cast<std::uint8_t>(changed[at] ^ change);
            const std::vector<std::uint8_t> direct = Direct(changed);
            if (direct.empty()) continue;
            ++taken;
            ASSERT_EQ(direct, changed) << "byte " << at << " ^ " << int{change};
            ASSERT_EQ(General(changed), changed) << "byte " << at << " ^ " << int{change};
        }
    }
    EXPECT_GT(taken, 0u);  // changed numbers of the save are still saves we write
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const std::vector<std::uint8_t> prefix(bytes.begin(),
                                               bytes.begin() + static_cast<std::ptrdiff_t>(length));
        ASSERT_FALSE(save_codec::DecodeAsWritten(prefix)) << "cut to " << length << " bytes";
    }
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(save_codec::DecodeAsWritten(longer));
}

// A count in the stream sizes what is read into: one the bytes left cannot hold is refused before anything
// of that size is allocated.
TEST(SaveObjectDirectDecode, RefusesCountsTheBytesCannotHold) {
    SaveObject save = Small();
    save.levels[4].cells = Pieces<MineCellData>(77, 0);
    const std::vector<std::uint8_t> bytes = save_codec::Encode(save);
    struct Patch {
        const char* name;
        std::vector<std::uint8_t> after;  // the count is the four bytes before this
        std::vector<std::int32_t> counts;
    };
    const std::vector<Patch> patches = {
        {"mines", Hex("04 09 4C6576656C44617461"), {5'000'000}},    // 04, "LevelData"
        {"miners", Hex("04 09 4D696E657244617461"), {50'000'000}},  // 04, "MinerData"
        {"cells", Hex("4D000000"), {50'000'000, 50'000'000}},       // _size and _version, both 77
    };
    for (const Patch& patch : patches) {
        SCOPED_TRACE(patch.name);
        std::vector<std::uint8_t> changed = bytes;
        std::size_t at = Find(changed, patch.after) - 4;
        if (patch.counts.size() == 2) at = Find(changed, Hex("4D000000 4D000000"));
        for (std::int32_t count : patch.counts) {
            PutI32(changed, at, count);
            at += 4;
        }
        AllocationCounter allocations;
        EXPECT_FALSE(save_codec::DecodeAsWritten(changed));
        EXPECT_LT(allocations.largest(), 64 * bytes.size());
    }
}

// A mine's record beyond its cells' or loose pieces' limit, as the game would write it, is refused with the
// reason at its count, before the general reader builds the file's records; one at the limit reads.
TEST(SaveObjectDirectDecode, RefusesAMineBeyondItsLimitsAtTheCount) {
    struct Case {
        const char* what;
        std::size_t cells;
        std::size_t loose;
        const char* refusal;  // null: read
    };
    const Case cases[] = {
        {"cells at the limit", CellLimits::kMaxCells, 0, nullptr},
        {"a cell beyond", CellLimits::kMaxCells + 1, 0,
         "a mine record holds 110001 cells, more than the 110000"},
        {"loose pieces beyond", 0, PieceLimits::kMaxLoose + 1, "25001 pieces, more than the 25000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveObject save = Small();
        save.levels[1].cells = Pieces<MineCellData>(c.cells, 0);
        save.levels[1].dropedResources = Pieces<MineResourceData>(c.loose, 1);
        const std::vector<std::uint8_t> bytes = save_codec::Encode(save);
        AllocationCounter allocations;
        const save_codec::DecodeResult decoded = save_codec::Decode(bytes);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(decoded.save) << decoded.error;
            continue;
        }
        EXPECT_FALSE(decoded.save);
        EXPECT_NE(decoded.error.find(c.refusal), std::string::npos) << decoded.error;
        // What reading the records in the file would take is many times the file.
        EXPECT_LT(allocations.largest(), 2 * bytes.size());
        EXPECT_LT(allocations.count(), 1000u) << "no record of the file was built";
    }
}
