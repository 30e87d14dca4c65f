/*
 * Checks the save codec against reference files and against its own output. Expected saves come
 * from JSON dumps, so reading and writing are each tested on their own and a mistake shared by
 * both cannot cancel out. Other tests look at the raw records with nrbf::Read, send extreme values
 * through Encode and Decode, and cut files short to see them refused.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "economy/SaveObjectCodec.h"
#include "nrbf/StreamReader.h"
#include "support/SaveValues.h"
#include "support/TestBytes.h"

using save_values::DecodeError;
using save_values::Describe;
using save_values::ExpectedSave;

// ---------------------------------------------------------------------------------------------------------
// The reference files

TEST(SaveObjectCodec, ReadsTheReferenceFilesWithTheirDumpedValues) {
    for (const std::string name : {"fresh", "played"}) {
        SCOPED_TRACE(name);
        const save_codec::DecodeResult result = save_codec::Decode(ReadFile(name + ".comp3"));
        ASSERT_TRUE(result.save) << result.error;
        EXPECT_EQ(Describe(*result.save), Describe(ExpectedSave(name + ".json")));
    }
}

TEST(SaveObjectCodec, WritesTheReferenceFilesByteForByte) {
    // Encodes the save built from the dump, not one just decoded, so a fault in Decode cannot hide
    // one in Encode.
    for (const std::string name : {"fresh", "played"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(save_codec::Encode(ExpectedSave(name + ".json")), ReadFile(name + ".comp3"));
    }
}

// The backing array is as long as a list grown by Add, and the slots past the count are one null record of
// the kind the reference serializer picks for that many.
TEST(SaveObjectCodec, BackingArraysFollowListGrowthAndNullRunKinds) {
    struct Case {
        std::size_t count;
        std::int32_t capacity;
        nrbf::Value tail;  // the last element record; a Reference when there are no nulls
    };
    // Capacity starts at 4 and doubles: 5 cells need 8 slots, which leaves 3 nulls. One null has a
    // record of its own, and a full array has none. 257 cells leave 255, the most a one-byte count
    // holds, so the short form (true) is used; 513 leave 511 and need the long form (false).
    const std::vector<Case> cases = {
        {1, 4, nrbf::NullRun{3, true}},
        {3, 4, nrbf::Null{}},
        {4, 4, nrbf::Reference{}},
        {5, 8, nrbf::NullRun{3, true}},
        {257, 512, nrbf::NullRun{255, true}},
        {256, 256, nrbf::Reference{}},
        {513, 1024, nrbf::NullRun{511, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // A single mine with a non-empty cell list, so the search below has that list's backing
        // array to find.
        SaveObject save(std::vector<LevelData>(1), 1, 0);
        save.levels[0].cells.resize(c.count);
        const std::vector<std::uint8_t> bytes = save_codec::Encode(save);
        // Read as raw records because Decode returns only the cells in use and would hide both the
        // capacity and the null records.
        const nrbf::ReadResult read = nrbf::Read(bytes);
        ASSERT_TRUE(read.graph) << read.error;
        const nrbf::ArrayObject* items = nullptr;
        for (const nrbf::ArrayObject& array : read.graph->arrays) {
            if (array.elementType.className == "MineCellData") items = &array;
        }
        ASSERT_NE(items, nullptr);
        EXPECT_EQ(items->lengths, std::vector<std::int32_t>{c.capacity});
        // Only the kind is compared for a full array: the Reference in the table is a placeholder
        // and its id is not meant to match the stream's.
        if (std::holds_alternative<nrbf::Reference>(c.tail)) {
            EXPECT_TRUE(std::holds_alternative<nrbf::Reference>(items->elements.back()));
        } else {
            EXPECT_EQ(items->elements.back(), c.tail);
        }
        const save_codec::DecodeResult back = save_codec::Decode(bytes);
        ASSERT_TRUE(back.save) << back.error;
        // The spare slots must not turn into cells: one cell in an array of four comes back as
        // one.
        EXPECT_EQ(back.save->levels[0].cells.size(), c.count);
    }
}

TEST(SaveObjectCodec, KeepsOddValuesThroughEncodeAndDecode) {
    LevelData odd;
    odd.mergeLevel = std::numeric_limits<std::int32_t>::min();
    odd.mineIndex = std::numeric_limits<std::int32_t>::max();
    odd.currentY = std::bit_cast<float>(0x7FC01234u);  // a NaN with a payload
    odd.foregroundY = -0.0f;
    odd.backgroundY = std::numeric_limits<float>::infinity();
    odd.cameraPositionY = std::numeric_limits<float>::denorm_min();
    odd.miners = {MinerData(0), MinerData(-5), MinerData(7)};
    // The second tag is just a number cast to PoolTag. It must come back unchanged, like the
    // negative miner above.
    odd.cells = {{1.5f, -2.25f, 0.1f, PoolTag::Coal}, {0, 0, 0, static_cast<PoolTag>(12345)}};
    odd.dropedResources = {{-1, 2, 3, PoolTag::Resource3}};
    odd.stackResources = {{4, 5, 6, PoolTag::Resource2}, {7, 8, 9, PoolTag::Resource}};
    // Seven records: more than the game uses, and all of them must come back.
    SaveObject save(std::vector<LevelData>(7, odd), 4, -42);
    // Puts one empty cell list between mines whose lists are full.
    save.levels[3].cells.clear();

    const save_codec::DecodeResult back = save_codec::Decode(save_codec::Encode(save));
    ASSERT_TRUE(back.save) << back.error;
    // Compared as descriptions because a NaN is unequal to itself, so == would fail even on a
    // perfect copy.
    EXPECT_EQ(Describe(*back.save), Describe(save));
}

TEST(SaveObjectCodec, RejectsEmptyAndTruncatedFiles) {
    for (const std::string name : {"fresh", "played"}) {
        const std::vector<std::uint8_t> bytes = ReadFile(name + ".comp3");
        // Every prefix of the small file; a spread of them for the large one.
        const std::size_t step = bytes.size() > 5000 ? 37 : 1;
        // Length 0 is the empty file. With a step of 37 the last cut may fall up to 37 bytes short
        // of the end, so the longest prefixes of a large file are not all tried here.
        for (std::size_t length = 0; length < bytes.size(); length += step) {
            const std::vector<std::uint8_t> prefix(bytes.begin(),
                                                   bytes.begin() + static_cast<std::ptrdiff_t>(length));
            // DecodeError gives "decoded" for bytes that read as a save, so any other text means
            // the prefix was refused.
            ASSERT_NE(DecodeError(prefix), "decoded") << name << " cut to " << length << " bytes";
        }
    }
}
