/*
 * Tests the save codec against two reference saves, fresh and played, whose values are also dumped
 * as JSON. A small parser turns a dump into a SaveObject without going through the codec, so
 * decoding and encoding are both compared with an independent source. The second half reads
 * played.comp3 into a record graph, edits that graph, writes it back to bytes and decodes them.
 * Edits that keep the stream valid must give the expected values, and edits that break it must be
 * rejected with a fitting message. Saves are compared as text made by Describe.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "economy/SaveObjectCodec.h"
#include "nrbf/StreamReader.h"
#include "nrbf/StreamWriter.h"
#include "support/TestBytes.h"

namespace {

// Just enough JSON for the value dumps: numbers stay text so floats can be parsed as floats.
struct Json {
    // The type tells which field is filled: items for an array, members for an object, and text
    // for the rest, including null, true and false.
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;

    // A linear search in file order, so the first of two equal names wins. A missing name throws,
    // which makes an incomplete dump fail the test instead of reading as zero.
    const Json& operator[](std::string_view key) const {
        for (const auto& [name, value] : members) {
            if (name == key) return value;
        }
        throw std::runtime_error("no JSON member " + std::string(key));
    }
    std::int32_t Int() const {
        std::int32_t value = 0;
        // The whole text has to be used up: "1.5" stops at the point and throws, and 2147483648
        // throws because it does not fit 32 bits.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size())
            throw std::runtime_error("bad int " + text);
        return value;
    }
    float Float() const {
        // Parsing straight to float rounds once; going through double could round twice and change
        // the last bit.
        return std::strtof(text.c_str(), nullptr);
    }  // nearest float: the dump is shortest form
};

class JsonParser {
  public:
    // Keeps a view, so the caller's text must outlive Parse. The Json it returns holds copies and
    // does not depend on that text.
    explicit JsonParser(std::string_view text) : text_(text) {}

    // Recursive descent: a call reads one value, calls itself for nested ones and leaves pos_ just
    // behind what it read. Text after the outermost value is not looked at.
    Json Parse() {
        Skip();
        Json value;
        const char c = Peek();
        if (c == '{') {
            value.type = Json::Type::Object;
            ++pos_;
            // The comma operator skips white space before every look at the next character, so "{
            // }" is an empty object. If the text ends before the closing brace, Peek throws and
            // the loop cannot run on.
            while (Skip(), Peek() != '}') {
                std::string key = ParseString();
                Skip();
                Expect(':');
                // std::move is just a cast here; the key is moved inside emplace_back, after the
                // nested Parse has returned.
                value.members.emplace_back(std::move(key), Parse());
                Skip();
                if (Peek() == ',') ++pos_;
            }
            ++pos_;
        } else if (c == '[') {
            value.type = Json::Type::Array;
            ++pos_;
            while (Skip(), Peek() != ']') {
                value.items.push_back(Parse());
                Skip();
                if (Peek() == ',') ++pos_;
            }
            ++pos_;
        } else if (c == '"') {
            value.type = Json::Type::String;
            value.text = ParseString();
        } else {
            // A bare word runs up to a comma, a closing bracket, white space or the end of the
            // text. For "12," it takes "12" and leaves the comma to the enclosing array or object.
            const std::size_t start = pos_;
            while (pos_ < text_.size() &&
                   std::string_view(",]} \n\r\t").find(text_[pos_]) == std::string_view::npos) {
                ++pos_;
            }
            value.text = std::string(text_.substr(start, pos_ - start));
            // Anything other than null, true and false counts as a number without a check; Int
            // does the checking when the value is used.
            value.type = value.text == "null"                              ? Json::Type::Null
                         : (value.text == "true" || value.text == "false") ? Json::Type::Bool
                                                                           : Json::Type::Number;
        }
        return value;
    }

  private:
    char Peek() const {
        if (pos_ >= text_.size()) throw std::runtime_error("JSON ends early");
        return text_[pos_];
    }
    void Skip() {
        // The bound is tested here rather than through Peek, because running out of text is
        // allowed while skipping.
        while (pos_ < text_.size() && std::string_view(" \n\r\t").find(text_[pos_]) != std::string_view::npos)
            ++pos_;
    }
    void Expect(char c) {
        if (Peek() != c) throw std::runtime_error(std::string("JSON: expected ") + c);
        ++pos_;
    }
    std::string ParseString() {  // the dumps hold only plain names
        Expect('"');
        // Expect has moved pos_ past the opening quote, so this finds the closing one. Backslashes
        // have no special meaning.
        const std::size_t end = text_.find('"', pos_);
        if (end == std::string_view::npos) throw std::runtime_error("JSON: open string");
        std::string out(text_.substr(pos_, end - pos_));
        pos_ = end + 1;
        return out;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// One template serves cells and resources because both have x, y, z and PoolTag under the same
// names. The tag number is cast without a range check, so the dump's value arrives unchanged.
template <typename Piece>
std::vector<Piece> PiecesFromJson(const Json& list) {
    std::vector<Piece> pieces;
    for (const Json& item : list.items) {
        Piece piece;
        piece.x = item["x"].Float();
        piece.y = item["y"].Float();
        piece.z = item["z"].Float();
        piece.PoolTag = static_cast<PoolTag>(item["PoolTag"].Int());
        pieces.push_back(piece);
    }
    return pieces;
}

// Fills the save member by member from the dump. A new saved member has to be added here and in
// Describe as well, or the comparisons will not cover it.
SaveObject ExpectedSave(const std::string& name) {
    const std::vector<std::uint8_t> bytes = ReadFile(name);
    // The parser reads directly from bytes, which must therefore stay alive until Parse returns.
    const Json json =
        JsonParser(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).Parse();
    SaveObject save;
    save.Money = json["Money"].Int();
    save.Level = json["Level"].Int();
    for (const Json& l : json["levels"].items) {
        LevelData level;
        level.mergeLevel = l["mergeLevel"].Int();
        level.incomeLevel = l["incomeLevel"].Int();
        level.addMinerLevel = l["addMinerLevel"].Int();
        level.trolleyLevel = l["trolleyLevel"].Int();
        level.conveyorLevel = l["conveyorLevel"].Int();
        level.minersCount = l["minersCount"].Int();
        level.mineIndex = l["mineIndex"].Int();
        for (const Json& miner : l["miners"].items) level.miners.emplace_back(miner["level"].Int());
        level.currentY = l["currentY"].Float();
        level.currentBackgroundY = l["currentBackgroundY"].Float();
        level.foregroundY = l["foregroundY"].Float();
        level.backgroundY = l["backgroundY"].Float();
        level.conveyorRailsPosition = l["conveyorRailsPosition"].Float();
        level.conveyorBucketsPosition = l["conveyorBucketsPosition"].Float();
        level.conveyorCheckPositionsY = l["conveyorCheckPositionsY"].Float();
        level.cameraPositionY = l["cameraPositionY"].Float();
        level.remainingCellsOnFloor = l["remainingCellsOnFloor"].Int();
        level.cells = PiecesFromJson<MineCellData>(l["cells"]);
        level.dropedResources = PiecesFromJson<MineResourceData>(l["dropedResources"]);
        level.stackResources = PiecesFromJson<MineResourceData>(l["stackResources"]);
        save.levels.push_back(std::move(level));
    }
    return save;
}

// Every value as text, floats by their bits, so a mismatch shows where it is and NaN compares equal.
std::string Describe(const SaveObject& save) {
    std::string out;
    // Taking value by copy makes decltype(value) a plain float, which the is_same_v test relies
    // on; a reference parameter would send floats to the integer branch. 1.5f prints as 3fc00000,
    // and -0.0f as 80000000, which tells it apart from 0.
    auto add = [&](const char* name, auto value) {
        // The longest float entry, currentBackgroundY, needs 18 + 1 + 8 + 1 characters and the
        // terminator, 29 in all. A longer name that overran the buffer would be cut by snprintf.
        char buffer[64];
        if constexpr (std::is_same_v<decltype(value), float>) {
            std::snprintf(buffer, sizeof buffer, "%s=%08x ", name, std::bit_cast<std::uint32_t>(value));
        } else {
            std::snprintf(buffer, sizeof buffer, "%s=%d ", name, static_cast<int>(value));
        }
        out += buffer;
    };
    auto pieces = [&](const char* name, const auto& list) {
        // The size goes before the items, so two lists of different length already differ in the
        // heading.
        out += std::string("\n  ") + name + "[" + std::to_string(list.size()) + "]: ";
        for (const auto& piece : list) {
            add("x", piece.x);
            add("y", piece.y);
            add("z", piece.z);
            add("tag", static_cast<std::int32_t>(piece.PoolTag));
        }
    };
    add("Money", save.Money);
    add("Level", save.Level);
    for (const LevelData& l : save.levels) {
        out += "\nlevel: ";
        add("merge", l.mergeLevel);
        add("income", l.incomeLevel);
        add("addMiner", l.addMinerLevel);
        add("trolley", l.trolleyLevel);
        add("conveyor", l.conveyorLevel);
        add("minersCount", l.minersCount);
        add("mineIndex", l.mineIndex);
        add("currentY", l.currentY);
        add("currentBackgroundY", l.currentBackgroundY);
        add("foregroundY", l.foregroundY);
        add("backgroundY", l.backgroundY);
        add("rails", l.conveyorRailsPosition);
        add("buckets", l.conveyorBucketsPosition);
        add("check", l.conveyorCheckPositionsY);
        add("camera", l.cameraPositionY);
        add("remaining", l.remainingCellsOnFloor);
        out += "miners:";
        for (const MinerData& m : l.miners) add("", m.level);
        pieces("cells", l.cells);
        pieces("droped", l.dropedResources);
        pieces("stack", l.stackResources);
    }
    return out;
}

// Puts the outcome in one string: "decoded" for success, otherwise the message. A rejection
// without a message gets a text of its own, so a missing message shows up in the test output.
std::string DecodeError(const std::vector<std::uint8_t>& bytes) {
    const save_codec::DecodeResult result = save_codec::Decode(bytes);
    if (result.save) return "decoded";
    return result.error.empty() ? "rejected without a message" : result.error;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// The reference files

TEST(SaveObjectCodec, ReadsTheReferenceFilesWithTheirDumpedValues) {
    // The list holds C strings and the loop variable makes a std::string of each, so that name +
    // ".comp3" can be joined.
    for (const std::string name : {"fresh", "played"}) {
        SCOPED_TRACE(name);
        const save_codec::DecodeResult result = save_codec::Decode(ReadFile(name + ".comp3"));
        ASSERT_TRUE(result.save) << result.error;
        EXPECT_EQ(Describe(*result.save), Describe(ExpectedSave(name + ".json")));
    }
}

// Starts from the dumped values and not from a decoded save, so an error made the same way in both
// directions of the codec cannot cancel out.
TEST(SaveObjectCodec, WritesTheReferenceFilesByteForByte) {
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
        // Only the kind counts when this is a Reference, because the id in the file depends on how
        // the encoder numbers its objects.
        nrbf::Value tail;  // the last element record; a Reference when there are no nulls
    };
    // Capacity starts at 4 and doubles, so 5 items need 8 slots and 257 need 512. The rest of the
    // array decides the tail: 0 free slots leave a reference last, 1 gives a plain null, 3 and 255
    // fit the short run with its one-byte count, and 511 needs the long one.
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
        SaveObject save(std::vector<LevelData>(1), 1, 0);
        save.levels[0].cells.resize(c.count);
        const std::vector<std::uint8_t> bytes = save_codec::Encode(save);
        const nrbf::ReadResult read = nrbf::Read(bytes);
        ASSERT_TRUE(read.graph) << read.error;
        const nrbf::ArrayObject* items = nullptr;
        for (const nrbf::ArrayObject& array : read.graph->arrays) {
            // The save has one level, so a single array has this element type.
            if (array.elementType.className == "MineCellData") items = &array;
        }
        ASSERT_NE(items, nullptr);
        // lengths counts slots while elements counts records, and a run is one record. Five cells
        // give a length of 8 but six elements: five references and a run of three.
        EXPECT_EQ(items->lengths, std::vector<std::int32_t>{c.capacity});
        if (std::holds_alternative<nrbf::Reference>(c.tail)) {
            EXPECT_TRUE(std::holds_alternative<nrbf::Reference>(items->elements.back()));
        } else {
            EXPECT_EQ(items->elements.back(), c.tail);
        }
        const save_codec::DecodeResult back = save_codec::Decode(bytes);
        ASSERT_TRUE(back.save) << back.error;
        EXPECT_EQ(back.save->levels[0].cells.size(), c.count);
    }
}

// Puts extreme numbers through both directions. The comparison goes through Describe because a NaN
// is unequal to itself and -0.0f equals 0, so comparing floats directly would fail on the first
// and miss a lost sign on the second.
TEST(SaveObjectCodec, KeepsOddValuesThroughEncodeAndDecode) {
    LevelData odd;
    odd.mergeLevel = std::numeric_limits<std::int32_t>::min();
    odd.mineIndex = std::numeric_limits<std::int32_t>::max();
    odd.currentY = std::bit_cast<float>(0x7FC01234u);  // a NaN with a payload
    odd.foregroundY = -0.0f;
    odd.backgroundY = std::numeric_limits<float>::infinity();
    odd.cameraPositionY = std::numeric_limits<float>::denorm_min();
    odd.miners = {MinerData(0), MinerData(-5), MinerData(7)};
    // The second cell carries a tag made from a bare number, which has to come back as 12345 and
    // not be replaced or refused.
    odd.cells = {{1.5f, -2.25f, 0.1f, PoolTag::Coal}, {0, 0, 0, static_cast<PoolTag>(12345)}};
    odd.dropedResources = {{-1, 2, 3, PoolTag::Resource3}};
    odd.stackResources = {{4, 5, 6, PoolTag::Resource2}, {7, 8, 9, PoolTag::Resource}};
    // Seven records: more than the game uses, and all of them must come back.
    SaveObject save(std::vector<LevelData>(7, odd), 4, -42);
    // An empty list between full ones checks that a count of zero leaves the neighbouring records
    // intact.
    save.levels[3].cells.clear();

    const save_codec::DecodeResult back = save_codec::Decode(save_codec::Encode(save));
    ASSERT_TRUE(back.save) << back.error;
    EXPECT_EQ(Describe(*back.save), Describe(save));
}

TEST(SaveObjectCodec, RejectsEmptyAndTruncatedFiles) {
    for (const std::string name : {"fresh", "played"}) {
        const std::vector<std::uint8_t> bytes = ReadFile(name + ".comp3");
        // Every prefix of the small file; a spread of them for the large one.
        const std::size_t step = bytes.size() > 5000 ? 37 : 1;
        for (std::size_t length = 0; length < bytes.size(); length += step) {
            // The cut goes into a vector of its own, so the decoder is given the shorter size and
            // not a view into the whole file.
            const std::vector<std::uint8_t> prefix(bytes.begin(),
                                                   bytes.begin() + static_cast<std::ptrdiff_t>(length));
            ASSERT_NE(DecodeError(prefix), "decoded") << name << " cut to " << length << " bytes";
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Other encodings of the same values, built by rewriting the graph of played.comp3.
//
// Ids there: root 1, levels array 3, records 4..9 (record 3 is id 6), its miners array 18 holding MinerData
// 38 (full record), 39 and 40; its lists 19 (cells), 20 (loose), 21 (stacked) with backing arrays 41 (512
// slots, 503 cells, then a run of 9 nulls), 42 (8 slots, 7 pieces, one null) and 43 (16 full); cells 50..552.

namespace {

// The graph gets written and decoded, and expected is what must come out. An edit that changes the
// meaning of the graph has to change expected in the same way.
struct Stream {
    nrbf::Graph graph;
    SaveObject expected;
};

// Reads the files anew on every call, so edits made for one case cannot reach the next. It throws
// because ASSERT macros cannot be used in a function that returns a value.
Stream Played() {
    nrbf::ReadResult read = nrbf::Read(ReadFile("played.comp3"));
    if (!read.graph) throw std::runtime_error(read.error);
    return {std::move(*read.graph), ExpectedSave("played.json")};
}

// The id has to belong to a class record: the index found is used on g.classes, and the same index
// in g.arrays is a different object. The reference returned ends its life when g.classes grows.
nrbf::ClassObject& ClassById(nrbf::Graph& g, std::int32_t id) {
    return g.classes.at(g.Find(id).value().index);
}
nrbf::ArrayObject& ArrayById(nrbf::Graph& g, std::int32_t id) {
    return g.arrays.at(g.Find(id).value().index);
}

// Turns a member name into its position. Names, types and values are parallel lists, so the one
// index fits memberNames and memberTypes of the layout and values of an object that uses it.
std::size_t Slot(const nrbf::Graph& g, std::uint32_t layout, std::string_view member) {
    const auto& names = g.layouts.at(layout).memberNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == member) return i;
    }
    throw std::runtime_error("no member " + std::string(member));
}

// Returns the stored value itself, so a test can assign a replacement through it.
nrbf::Value& Member(nrbf::Graph& g, std::int32_t id, std::string_view member) {
    nrbf::ClassObject& object = ClassById(g, id);
    return object.values.at(Slot(g, object.layout, member));
}

// Returns the first layout whose name starts with the prefix. That is enough while objects of a
// class share one layout; for the two list classes, which both start with "System.", or after
// WriteEveryClassInFull, EachLayoutNamed is the one to use.
std::uint32_t LayoutNamed(const nrbf::Graph& g, std::string_view prefix) {
    for (std::uint32_t i = 0; i < g.layouts.size(); ++i) {
        if (g.layouts[i].name.starts_with(prefix)) return i;
    }
    throw std::runtime_error("no class " + std::string(prefix));
}

void EachLayoutNamed(nrbf::Graph& g, std::string_view prefix,
                     const std::function<void(nrbf::ClassLayout&)>& f) {
    for (nrbf::ClassLayout& layout : g.layouts) {
        if (layout.name.starts_with(prefix)) f(layout);
    }
}

// Every object gets its own full class record instead of reusing an earlier one.
void WriteEveryClassInFull(nrbf::Graph& g) {
    for (nrbf::ClassObject& object : g.classes) {
        // An object without a metadataId already has a full record and keeps its layout.
        if (!object.metadataId) continue;
        // The copy gives this object a layout of its own. From then on a change to one layout
        // reaches one object instead of all objects of the class.
        object.layout = g.AddLayout(g.layouts[object.layout]);
        object.metadataId.reset();
    }
}

// A library record has to come before the first record that names it.
void PutLibrariesFirst(nrbf::Graph& g) {
    // Reads the front of topLevel at the time of the call, so it has to run after any reordering
    // of the stream.
    for (nrbf::Library& library : g.libraries) library.before = g.topLevel.front();
}

// Changes ids wherever the graph stores them: the root, the objects, the record a class is
// borrowed from, and references. f is called repeatedly for the same id, so it must give the same
// answer each time, and two ids must not map to one.
void RenumberIds(nrbf::Graph& g, const std::function<std::int32_t(std::int32_t)>& f) {
    g.header.rootId = f(g.header.rootId);
    auto values = [&](std::vector<nrbf::Value>& list) {
        for (nrbf::Value& value : list) {
            // Nested values need no change here: they hold a handle by index, and the object
            // behind it is renumbered with the other classes or arrays.
            if (auto* ref = std::get_if<nrbf::Reference>(&value)) ref->id = f(ref->id);
        }
    };
    for (nrbf::ClassObject& object : g.classes) {
        object.id = f(object.id);
        if (object.metadataId) object.metadataId = f(*object.metadataId);
        values(object.values);
    }
    for (nrbf::ArrayObject& array : g.arrays) {
        array.id = f(array.id);
        values(array.elements);
    }
}

// The cells' backing array ends in one run of 9 nulls: replace it.
void ReplaceCellNulls(nrbf::Graph& g, std::vector<nrbf::Value> nulls) {
    auto& elements = ArrayById(g, 41).elements;
    // Stops this helper if the reference file no longer ends in that run, before pop_back could
    // remove a cell.
    ASSERT_EQ(elements.back(), (nrbf::Value{nrbf::NullRun{9, true}}));
    elements.pop_back();
    elements.insert(elements.end(), nulls.begin(), nulls.end());
}

// Gives the list classes another text for the assembly of their element class.
void RenameListArguments(nrbf::Graph& g, std::string_view assembly) {
    // A list class carries the assembly of its element class inside its own name, so a renamed
    // library must be renamed there too. The test for "System." leaves names such as
    // MineCellData[] alone.
    auto rename = [&](std::string& name) {
        for (std::string_view element : {"MineCellData", "MineResourceData"}) {
            if (name.find(element) != std::string::npos && name.starts_with("System.")) {
                name = "System.Collections.Generic.List`1[[" + std::string(element) + ", " +
                       std::string(assembly) + "]]";
            }
        }
    };
    for (nrbf::ClassLayout& layout : g.layouts) {
        rename(layout.name);
        // The class name also stands in the members that are declared with it, and both places
        // must agree.
        for (nrbf::MemberType& type : layout.memberTypes) rename(type.className);
    }
}

// Every member of every class declared Object: numbers become boxed primitives, records stay as they are.
void DeclareEveryMemberObject(nrbf::Graph& g) {
    for (nrbf::ClassLayout& layout : g.layouts) {
        for (nrbf::MemberType& type : layout.memberTypes)
            type = nrbf::MemberType::Simple(nrbf::BinaryType::Object);
    }
    for (nrbf::ClassObject& object : g.classes) {
        for (nrbf::Value& value : object.values) {
            // A raw number takes its type from the member's declaration. Once that says Object,
            // the type has to travel with the value, which is what Typed adds.
            if (const auto* raw = std::get_if<nrbf::Primitive>(&value)) value = nrbf::Typed{*raw};
        }
    }
}

// One member of every object of a class declared Object and holding `value`.
void DeclareObjectHolding(nrbf::Graph& g, std::string_view className, std::string_view member,
                          const nrbf::Value& value) {
    const std::uint32_t layout = LayoutNamed(g, className);
    const std::size_t k = Slot(g, layout, member);
    g.layouts[layout].memberTypes[k] = nrbf::MemberType::Simple(nrbf::BinaryType::Object);
    for (nrbf::ClassObject& o : g.classes) {
        if (o.layout == layout) o.values[k] = value;
    }
}

std::vector<std::uint8_t> Bytes(const nrbf::Graph& g) {
    nrbf::WriteResult written = nrbf::Write(g);
    // Throwing here keeps a graph that cannot be written apart from a stream that the decoder
    // rejects.
    if (!written.error.empty()) throw std::runtime_error(written.error);
    return std::move(written.bytes);
}

// change edits the stream in place, and expected along with it where the values differ.
struct Rewrite {
    const char* name;
    std::function<void(Stream&)> change;
};

}  // namespace

// Each entry rewrites the played save into a different but valid stream. Where an entry leaves
// expected alone, the decoder must produce the very same values as from the original file.
TEST(SaveObjectCodec, ReadsOtherValidEncodingsOfTheSameValues) {
    const std::vector<Rewrite> rewrites = {
        {"unchanged", [](Stream&) {}},
        {"every class record written in full", [](Stream& s) { WriteEveryClassInFull(s.graph); }},
        {"a ClassWithId object referred to before the record whose class it reuses",
         [](Stream& s) {
             std::reverse(ArrayById(s.graph, 18).elements.begin(), ArrayById(s.graph, 18).elements.end());
             // Id 6 is the third of the records 4 to 9, hence levels[2]. Its miners now come in
             // the order 40, 39, 38, so the expected ones are reversed as well.
             std::reverse(s.expected.levels[2].miners.begin(), s.expected.levels[2].miners.end());
         }},
        {"nulls as single ObjectNull records",
         [](Stream& s) { ReplaceCellNulls(s.graph, std::vector<nrbf::Value>(9, nrbf::Null{})); }},
        {"nulls as one ObjectNullMultiple",
         [](Stream& s) {
             ReplaceCellNulls(s.graph, {nrbf::NullRun{9, false}});
         }},
        {"a null run split over all three kinds",
         [](Stream& s) {
             // 1 + 3 + 5 slots make up the 9 that were replaced.
             ReplaceCellNulls(s.graph, {nrbf::Null{}, nrbf::NullRun{3, true}, nrbf::NullRun{5, false}});
         }},
        {"a short null run of zero among the records",
         [](Stream& s) {
             auto& elements = ArrayById(s.graph, 41).elements;
             // A run of zero fills no slot, so the array's length stays 512 and the second cell
             // must still be read as the second.
             elements.insert(elements.begin() + 1, nrbf::NullRun{0, true});
         }},
        {"number members declared Object, holding boxed primitives",
         [](Stream& s) {
             const std::uint32_t level = LayoutNamed(s.graph, "LevelData");
             // One integer and one float member, so boxing is tried for both number types.
             for (const std::size_t k : {std::size_t{0}, std::size_t{8}}) {  // mergeLevel, currentY
                 s.graph.layouts[level].memberTypes[k] = nrbf::MemberType::Simple(nrbf::BinaryType::Object);
                 for (nrbf::ClassObject& o : s.graph.classes) {
                     if (o.layout == level) o.values[k] = nrbf::Typed{std::get<nrbf::Primitive>(o.values[k])};
                 }
             }
         }},
        {"every member of every class declared Object", [](Stream& s) { DeclareEveryMemberObject(s.graph); }},
        {"every member declared Object, every class in full and the stream reversed",
         [](Stream& s) {
             DeclareEveryMemberObject(s.graph);
             // A record that borrows its class from an earlier one could not stand before it, so
             // the borrowing has to go before the stream is reversed.
             WriteEveryClassInFull(s.graph);
             std::reverse(s.graph.topLevel.begin(), s.graph.topLevel.end());
             PutLibrariesFirst(s.graph);
         }},
        {"a list declared Object, written in place",
         [](Stream& s) {
             WriteEveryClassInFull(s.graph);  // the list is then no ClassWithId of a record written later
             EachLayoutNamed(s.graph, "LevelData", [](nrbf::ClassLayout& layout) {
                 layout.memberTypes[18] = nrbf::MemberType::Simple(nrbf::BinaryType::Object);
             });
             const nrbf::ObjectHandle list = s.graph.Find(20).value();
             // The list leaves the top level before it is nested, because its record may be
             // written in one place only. The reference in the member is then replaced by the
             // record.
             std::erase(s.graph.topLevel, list);
             Member(s.graph, 6, "dropedResources") = nrbf::Nested{list};
         }},
        {"one null as a run of one",
         [](Stream& s) {
             ArrayById(s.graph, 42).elements.back() = nrbf::NullRun{1, true};
         }},
        {"every array as ArraySingleObject",
         [](Stream& s) {
             for (nrbf::ArrayObject& array : s.graph.arrays) {
                 array.record = nrbf::RecordType::ArraySingleObject;
                 // This record type has no room for an element class, so the element type in the
                 // graph becomes Object to match; the decoder has to tell the array's class from
                 // its elements and from where it is used.
                 array.elementType = nrbf::MemberType::Simple(nrbf::BinaryType::Object);
             }
         }},
        {"every array single-offset with lower bound 0",
         [](Stream& s) {
             for (nrbf::ArrayObject& array : s.graph.arrays) {
                 array.shape = nrbf::BinaryArrayType::SingleOffset;
                 array.lowerBounds = {0};
             }
         }},
        {"members of every class in reverse order",
         [](Stream& s) {
             // Names, types and values are reversed together so that they stay parallel. The
             // decoder then has to go by member name and not by position.
             for (nrbf::ClassLayout& layout : s.graph.layouts) {
                 std::reverse(layout.memberNames.begin(), layout.memberNames.end());
                 std::reverse(layout.memberTypes.begin(), layout.memberTypes.end());
             }
             for (nrbf::ClassObject& object : s.graph.classes) {
                 std::reverse(object.values.begin(), object.values.end());
             }
         }},
        {"library named without version",
         [](Stream& s) {
             s.graph.libraries[0].name = "Assembly-CSharp";
             RenameListArguments(s.graph, "Assembly-CSharp");
         }},
        {"library of another version",
         [](Stream& s) {
             s.graph.libraries[0].name =
                 "Assembly-CSharp, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null";
             RenameListArguments(s.graph,
                                 "Assembly-CSharp, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null");
         }},
        {"class records without member types (record types 2 and 3)",
         [](Stream& s) {
             for (nrbf::ClassLayout& layout : s.graph.layouts) layout.typesInStream = false;
         }},
        {"list classes in a named core library",
         [](Stream& s) {
             s.graph.libraries.push_back(
                 {77, "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089", {}});
             PutLibrariesFirst(s.graph);
             EachLayoutNamed(s.graph, "System.", [](nrbf::ClassLayout& layout) { layout.libraryId = 77; });
             // LevelData declares its list members as system classes. They must name library 77
             // too, or the declaration would disagree with the list records.
             for (nrbf::MemberType& type : s.graph.layouts[LayoutNamed(s.graph, "LevelData")].memberTypes) {
                 if (type.type == nrbf::BinaryType::SystemClass)
                     type = nrbf::MemberType::Class(type.className, 77);
             }
         }},
        {"a levels array with an empty seventh slot",
         [](Stream& s) {
             // expected stays at six levels: an empty slot behind them adds no record. A null in
             // place of one of the six is an error, as the rejection test shows.
             ArrayById(s.graph, 3).elements.push_back(nrbf::Null{});
             ArrayById(s.graph, 3).lengths = {7};
         }},
        {"all six records are one shared object",
         [](Stream& s) {
             // The other five records stay in the stream with nothing in the levels array pointing
             // to them. The decoder must give six equal levels, each with its own copy of the
             // values.
             for (nrbf::Value& element : ArrayById(s.graph, 3).elements) element = nrbf::Reference{6};
             s.expected.levels = std::vector<LevelData>(6, s.expected.levels[2]);
         }},
        {"two lists share one backing array",
         [](Stream& s) {
             Member(s.graph, 21, "_items") = nrbf::Reference{42};
             // The shared array has 8 slots and the list counted 16, so the count drops to 7 with
             // it. Otherwise it would reach past the end.
             Member(s.graph, 21, "_size") = nrbf::Primitive::Int32(7);
             s.expected.levels[2].stackResources = s.expected.levels[2].dropedResources;
         }},
        {"the root written last",
         [](Stream& s) {
             // Moves the first record, the root, to the end and shifts the others forward by one.
             std::rotate(s.graph.topLevel.begin(), s.graph.topLevel.begin() + 1, s.graph.topLevel.end());
             PutLibrariesFirst(s.graph);
         }},
        {"every record in full and the whole stream reversed",
         [](Stream& s) {
             WriteEveryClassInFull(s.graph);
             std::reverse(s.graph.topLevel.begin(), s.graph.topLevel.end());
             PutLibrariesFirst(s.graph);
         }},
        {"sparse ids",
         [](Stream& s) {
             // Spreads the ids out while keeping their sign: 3 becomes 3007 and -3 would become
             // -3007.
             RenumberIds(s.graph, [](std::int32_t id) { return id * 1000 + (id > 0 ? 7 : -7); });
         }},
        {"dense ids",
         [](Stream& s) {
             std::unordered_map<std::int32_t, std::int32_t> dense;
             // Numbers the objects 3, 4, 5 and on, classes first and then arrays, whatever order
             // they have in the stream.
             for (const nrbf::ClassObject& o : s.graph.classes)
                 dense.emplace(o.id, static_cast<std::int32_t>(dense.size() + 3));
             for (const nrbf::ArrayObject& a : s.graph.arrays)
                 dense.emplace(a.id, static_cast<std::int32_t>(dense.size() + 3));
             // at() throws for an id that was not collected, so a reference to nothing cannot slip
             // through the renumbering.
             RenumberIds(s.graph, [&](std::int32_t id) { return dense.at(id); });
         }},
        {"a PoolTag as a referenced record of its own",
         [](Stream& s) {
             // In the file the tag's record sits inside cell 51. It gets an id of its own, far
             // above the highest cell id of 552, moves to the top level, and the cell refers to it
             // by that id.
             nrbf::Value& tag = Member(s.graph, 51, "PoolTag");
             const nrbf::ObjectHandle handle = std::get<nrbf::Nested>(tag).object;
             s.graph.classes[handle.index].id = 90001;
             s.graph.topLevel.push_back(handle);
             tag = nrbf::Reference{90001};
         }},
        {"a cell written in place inside its backing array",
         [](Stream& s) {
             // The opposite change: cell 50, the first slot of array 41, leaves the top level and
             // is written inside the array.
             const nrbf::ObjectHandle cell = s.graph.Find(50).value();
             std::erase(s.graph.topLevel, cell);
             ArrayById(s.graph, 41).elements.front() = nrbf::Nested{cell};
         }},
    };
    const std::vector<std::uint8_t> original = ReadFile("played.comp3");
    for (const Rewrite& rewrite : rewrites) {
        SCOPED_TRACE(rewrite.name);
        Stream stream = Played();
        rewrite.change(stream);
        const std::vector<std::uint8_t> bytes = Bytes(stream.graph);
        // Writing the untouched graph must give back the file exactly, and each other entry must
        // change the bytes. An edit that did nothing would otherwise pass as a test of an encoding
        // it never produced.
        EXPECT_EQ(bytes == original, std::string_view(rewrite.name) == "unchanged");
        const save_codec::DecodeResult result = save_codec::Decode(bytes);
        ASSERT_TRUE(result.save) << result.error;
        EXPECT_EQ(Describe(*result.save), Describe(stream.expected));
    }
}

namespace {
// There is no expected save to edit here: the entry names a part of the message that the rejection
// must contain.
struct BadRewrite {
    const char* name;
    std::function<void(Stream&)> change;
    const char* error;  // part of the message
};
}  // namespace

// Each entry makes one change that a save may not have. The graph can still be written, so the
// refusal has to come from decoding, and checking the message shows that it was refused for the
// intended reason.
TEST(SaveObjectCodec, RejectsStreamsThatAreNotASave) {
    const std::vector<BadRewrite> rewrites = {
        {"an unknown class nobody refers to",
         [](Stream& s) {
             nrbf::ClassLayout layout{
                 "Cheat", 2, {"gold"}, {nrbf::MemberType::Of(nrbf::PrimitiveType::Int32)}, true};
             // The new object is complete and has an unused id, and nothing points to it. Decode
             // has to look at every record, not just at those reachable from the root.
             const std::uint32_t index = s.graph.AddLayout(layout);
             s.graph.topLevel.push_back(s.graph.AddClass({5000, index, {}, {nrbf::Primitive::Int32(1)}}));
         },
         "unknown class 'Cheat'"},
        {"a game class from another library",
         [](Stream& s) { s.graph.libraries[0].name = "Other, Version=0.0.0.0"; },
         "unknown class 'SaveObject'"},
        {"a list over an unknown class",
         [](Stream& s) {
             EachLayoutNamed(s.graph, "System.", [](nrbf::ClassLayout& l) {
                 // Both list classes get this name, so neither can be recognised by its element
                 // class.
                 l.name = "System.Collections.Generic.List`1[[Cheat, Assembly-CSharp]]";
             });
         },
         "unknown class 'System.Collections.Generic.List`1[[Cheat"},
        {"a root that is a LevelData", [](Stream& s) { s.graph.header.rootId = 4; },
         "root object is LevelData"},
        {"dropedResources spelled droppedResources",
         [](Stream& s) {
             s.graph.layouts[LayoutNamed(s.graph, "LevelData")].memberNames[18] = "droppedResources";
         },
         "unexpected member 'droppedResources'"},
        {"a member left out",
         [](Stream& s) {
             const std::uint32_t level = LayoutNamed(s.graph, "LevelData");
             // Name, type and value are dropped together. Removing just one would leave a graph
             // whose parallel lists do not match, which is a different error.
             s.graph.layouts[level].memberNames.pop_back();
             s.graph.layouts[level].memberTypes.pop_back();
             for (nrbf::ClassObject& o : s.graph.classes) {
                 if (o.layout == level) o.values.pop_back();
             }
         },
         "lacks member 'stackResources'"},
        {"a float member declared Double",
         [](Stream& s) {
             const std::uint32_t level = LayoutNamed(s.graph, "LevelData");
             // The declared type and the stored values change together, so the stream is
             // consistent in itself and wrong only as a LevelData.
             s.graph.layouts[level].memberTypes[8] = nrbf::MemberType::Of(nrbf::PrimitiveType::Double);
             for (nrbf::ClassObject& o : s.graph.classes) {
                 if (o.layout == level) o.values[8] = nrbf::Primitive::Double(1.0);
             }
         },
         "LevelData.currentY has the wrong type"},
        {"a boxed number of another type",
         [](Stream& s) {
             const std::uint32_t level = LayoutNamed(s.graph, "LevelData");
             // With the member declared Object the declaration is acceptable, and the type of the
             // boxed value is what must be refused.
             s.graph.layouts[level].memberTypes[8] = nrbf::MemberType::Simple(nrbf::BinaryType::Object);
             for (nrbf::ClassObject& o : s.graph.classes) {
                 if (o.layout == level) o.values[8] = nrbf::Typed{nrbf::Primitive::Double(1.0)};
             }
         },
         "LevelData.currentY holds a boxed Double where a Single belongs"},
        {"a member declared Object holding a record",
         [](Stream& s) {
             const std::uint32_t level = LayoutNamed(s.graph, "LevelData");
             s.graph.layouts[level].memberTypes[0] = nrbf::MemberType::Simple(nrbf::BinaryType::Object);
             for (nrbf::ClassObject& o : s.graph.classes) {
                 if (o.layout == level) o.values[0] = nrbf::Reference{1};
             }
         },
         "LevelData.mergeLevel holds no number"},
        {"levels declared Object, holding a boxed number",
         [](Stream& s) {
             DeclareObjectHolding(s.graph, "SaveObject", "levels", nrbf::Typed{nrbf::Primitive::Int32(6)});
         },
         "member SaveObject.levels holds a boxed Int32 where a LevelData[] belongs"},
        {"levels declared Object, holding a string",
         [](Stream& s) {
             // There is a single SaveObject, so the nested string is written once.
             DeclareObjectHolding(s.graph, "SaveObject", "levels",
                                  nrbf::Nested{s.graph.AddString({5000, "six"})});
         },
         "member SaveObject.levels holds a string where a LevelData[] belongs"},
        {"levels declared Object, holding a null",
         [](Stream& s) { DeclareObjectHolding(s.graph, "SaveObject", "levels", nrbf::Null{}); },
         "null where the levels array is required"},
        {"miners declared Object, holding a record of the wrong class",
         [](Stream& s) { DeclareObjectHolding(s.graph, "LevelData", "miners", nrbf::Reference{19}); },
         "member LevelData.miners refers to a List<MineCellData> where a MinerData[] belongs"},
        {"a list declared Object, holding the other kind of list",
         [](Stream& s) { DeclareObjectHolding(s.graph, "LevelData", "cells", nrbf::Reference{20}); },
         "member LevelData.cells refers to a List<MineResourceData> where a List<MineCellData> belongs"},
        {"a number declared Object, holding a string",
         [](Stream& s) {
             DeclareObjectHolding(s.graph, "SaveObject", "Money",
                                  nrbf::Nested{s.graph.AddString({5000, "lots"})});
         },
         "SaveObject.Money holds no number"},
        {"levels declared as another array type",
         [](Stream& s) {
             // Index 2 is the levels member, after Money and Level. The record it refers to is
             // unchanged; the declaration alone is wrong.
             s.graph.layouts[LayoutNamed(s.graph, "SaveObject")].memberTypes[2].className = "MinerData[]";
         },
         "SaveObject.levels has the wrong type"},
        {"a reference to an id that is not there",
         [](Stream& s) { ArrayById(s.graph, 3).elements[1] = nrbf::Reference{9999}; },
         "undefined object id 9999"},
        {"a records array that holds itself",
         [](Stream& s) { ArrayById(s.graph, 3).elements[0] = nrbf::Reference{3}; },
         "refers to a LevelData[]"},
        {"a miners member that refers back to the root",
         [](Stream& s) { Member(s.graph, 6, "miners") = nrbf::Reference{1}; }, "refers to a SaveObject"},
        {"a miners array holding a record of the wrong class",
         [](Stream& s) { ArrayById(s.graph, 18).elements[0] = nrbf::Reference{4}; }, "refers to a LevelData"},
        {"a null record in the levels array",
         [](Stream& s) { ArrayById(s.graph, 3).elements[5] = nrbf::Null{}; }, "null where a LevelData"},
        {"a null miners array", [](Stream& s) { Member(s.graph, 6, "miners") = nrbf::Null{}; },
         "null where a miners"},
        {"a null list", [](Stream& s) { Member(s.graph, 6, "cells") = nrbf::Null{}; },
         "null where a List<MineCellData>"},
        {"a null backing array", [](Stream& s) { Member(s.graph, 19, "_items") = nrbf::Null{}; },
         "null where a list"},
        {"a null cell inside the count",
         [](Stream& s) { ArrayById(s.graph, 41).elements[10] = nrbf::Null{}; }, "null where a MineCellData"},
        {"a null PoolTag", [](Stream& s) { Member(s.graph, 52, "PoolTag") = nrbf::Null{}; },
         "null where a PoolTag"},
        {"a count beyond the backing array",
         [](Stream& s) { Member(s.graph, 19, "_size") = nrbf::Primitive::Int32(513); }, "counts 513 items"},
        {"a negative count", [](Stream& s) { Member(s.graph, 19, "_size") = nrbf::Primitive::Int32(-1); },
         "counts -1"},
        {"a string object",
         [](Stream& s) {
             s.graph.topLevel.push_back(s.graph.AddString({5000, "hello"}));
         },
         "holds a string"},
        {"a primitive array",
         [](Stream& s) {
             // The array has an id of its own and nothing refers to it; its element type, Byte,
             // belongs to no save class.
             s.graph.topLevel.push_back(s.graph.AddArray({5000,
                                                          nrbf::RecordType::ArraySinglePrimitive,
                                                          {},
                                                          {1},
                                                          {},
                                                          nrbf::MemberType::Of(nrbf::PrimitiveType::Byte),
                                                          {nrbf::Primitive::Byte(1)}}));
         },
         "not an array of a save class"},
        {"a two-dimensional levels array",
         [](Stream& s) {
             ArrayById(s.graph, 3).shape = nrbf::BinaryArrayType::Rectangular;
             // 3 times 2 still makes the six elements present, so the shape is the only thing
             // wrong.
             ArrayById(s.graph, 3).lengths = {3, 2};
         },
         "not a single-dimension array"},
        {"an array from lower bound 1",
         [](Stream& s) {
             ArrayById(s.graph, 3).shape = nrbf::BinaryArrayType::SingleOffset;
             ArrayById(s.graph, 3).lowerBounds = {1};
         },
         "not a single-dimension array"},
        {"one large record shared far more often than the file could hold",
         [](Stream& s) {
             // Record 6 holds 503 cells, so 20000 references to it would unfold into more than ten
             // million, while a reference takes five bytes in the stream. The decoder must notice
             // the growth and stop.
             ArrayById(s.graph, 3).elements.assign(20000, nrbf::Reference{6});
             ArrayById(s.graph, 3).lengths = {20000};
         },
         "far beyond the file's size"},
    };
    for (const BadRewrite& rewrite : rewrites) {
        SCOPED_TRACE(rewrite.name);
        Stream stream = Played();
        rewrite.change(stream);
        // A stream that is wrongly accepted gives "decoded", which contains none of the expected
        // texts, so it fails here too and the output says so.
        EXPECT_NE(DecodeError(Bytes(stream.graph)).find(rewrite.error), std::string::npos)
            << DecodeError(Bytes(stream.graph));
    }
}
