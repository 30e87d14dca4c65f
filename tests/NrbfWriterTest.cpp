/*
 * Checks nrbf::Write from three sides: against bytes laid out by hand, by feeding bytes through
 * nrbf::Read and back, and with graphs it must refuse. Sampler() and kSamplerBytes are two
 * descriptions of one graph, so a change to either needs the matching change in the other. Graphs
 * are built bottom up: the Add calls for objects return handles, which go into topLevel or into a
 * Nested value, while a Reference carries an object id.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "nrbf/StreamReader.h"
#include "nrbf/StreamWriter.h"
#include "support/TestBytes.h"

namespace {

using nrbf::MemberType;
using nrbf::Primitive;
using nrbf::PrimitiveType;

// One of most kinds of record: a class with types whose members hold a string in place, a reference and a
// raw value; primitive, rectangular, string and object arrays; a typed primitive; null runs of both kinds;
// and a second object reusing the class by id.
nrbf::Graph Sampler() {
    nrbf::Graph g;
    const std::uint32_t c =
        g.AddLayout({"C",
                     2,
                     {"i", "o", "r"},
                     {MemberType::Of(PrimitiveType::Int32), MemberType::Simple(nrbf::BinaryType::Object),
                      MemberType::Simple(nrbf::BinaryType::Object)}});
    // The string has to be added before the object that nests it, since Nested takes its handle.
    // It stays out of topLevel, as its bytes belong inside the object's own.
    const nrbf::ObjectHandle hi = g.AddString({3, "hi"});
    // Reference{4} names the array of id 4, which is added only afterwards; a reference holds a
    // bare id and so can point forward.
    const nrbf::ObjectHandle first =
        g.AddClass({1, c, {}, {Primitive::Int32(7), nrbf::Nested{hi}, nrbf::Reference{4}}});
    g.libraries.push_back({2, "A", first});
    g.topLevel.push_back(first);
    g.topLevel.push_back(g.AddArray({4,
                                     nrbf::RecordType::ArraySinglePrimitive,
                                     {},
                                     {1},
                                     {},
                                     MemberType::Of(PrimitiveType::Double),
                                     {Primitive::Double(1.0)}}));
    g.topLevel.push_back(g.AddArray({5,
                                     nrbf::RecordType::BinaryArray,
                                     nrbf::BinaryArrayType::Rectangular,
                                     {1, 2},
                                     {},
                                     MemberType::Of(PrimitiveType::Int16),
                                     {Primitive::Int16(1), Primitive::Int16(-1)}}));
    const nrbf::ObjectHandle x = g.AddString({7, "x"});
    g.topLevel.push_back(g.AddArray({6,
                                     nrbf::RecordType::ArraySingleString,
                                     {},
                                     {3},
                                     {},
                                     MemberType::Simple(nrbf::BinaryType::String),
                                     {nrbf::Nested{x}, nrbf::Reference{3}, nrbf::Null{}}}));
    // Three values fill 300 slots: one typed number, a run of 255 in the short form and one of 44
    // in the long form, 1 + 255 + 44 = 300.
    g.topLevel.push_back(
        g.AddArray({8,
                    nrbf::RecordType::ArraySingleObject,
                    {},
                    {300},
                    {},
                    MemberType::Simple(nrbf::BinaryType::Object),
                    {nrbf::Typed{Primitive::Int64(5)}, nrbf::NullRun{255, true}, nrbf::NullRun{44, false}}}));
    // Passing 1 as the third field makes this object take its class from object 1, where the first
    // object left that field empty.
    g.topLevel.push_back(g.AddClass({9, c, 1, {Primitive::Int32(8), nrbf::Null{}, nrbf::Reference{1}}}));
    return g;
}

// The rows follow topLevel, with nested strings inside their owner's row. The library row stands
// ahead of the object whose handle the library was given.
const char* kSamplerBytes =
    "00 01000000 FFFFFFFF 01000000 00000000"
    "0C 02000000 01 41"
    "05 01000000 01 43 03000000 01 69 01 6F 01 72 00 02 02 08 02000000"
    "   07000000  06 03000000 02 68 69  09 04000000"
    "0F 04000000 01000000 06 000000000000F03F"
    "07 05000000 02 02000000 01000000 02000000 00 07 0100 FFFF"
    "11 06000000 03000000 06 07000000 01 78 09 03000000 0A"
    "10 08000000 2C010000 08 09 0500000000000000 0D FF 0E 2C000000"
    "01 09000000 01000000 08000000 0A 09 01000000"
    "0B";

}  // namespace

TEST(NrbfWriter, LaysOutEachKindOfRecord) {
    const nrbf::WriteResult written = nrbf::Write(Sampler());
    ASSERT_EQ(written.error, "");
    EXPECT_EQ(written.bytes, Hex(kSamplerBytes));
}

TEST(NrbfWriter, WritesBackWhatTheReaderRead) {
    for (const std::string name : {"fresh.comp3", "played.comp3"}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> bytes = ReadFile(name);
        const nrbf::ReadResult read = nrbf::Read(bytes);
        ASSERT_TRUE(read.graph) << read.error;
        EXPECT_EQ(nrbf::Write(*read.graph).bytes, bytes);
    }
    // Starts from the handwritten bytes and not from Write's output, so a mistake that reader and
    // writer share cannot cancel out.
    const nrbf::ReadResult read = nrbf::Read(Hex(kSamplerBytes));
    ASSERT_TRUE(read.graph) << read.error;
    const nrbf::Graph expected = Sampler();
    EXPECT_EQ(read.graph->layouts, expected.layouts);
    // Index 3 is the fourth array added, id 8. Comparing its elements shows that the null runs
    // come back as 255 and 44 and are not merged into 299.
    EXPECT_EQ(read.graph->arrays[3].elements, expected.arrays[3].elements);
    EXPECT_EQ(nrbf::Write(*read.graph).bytes, Hex(kSamplerBytes));
}

// Values go onto the wire by their bits and come back unchanged, including ones a float compare would lose.
TEST(NrbfWriter, KeepsEveryPrimitiveTypeBitForBit) {
    const std::vector<Primitive> values = {
        Primitive::Boolean(true),
        {PrimitiveType::Boolean, 2},  // any nonzero byte is true; keep the byte
        Primitive::Byte(255),
        Primitive::SByte(-128),
        Primitive::Char(u'A'),
        Primitive::Char(u'\u00E9'),  // two bytes of UTF-8
        Primitive::Char(u'\u20AC'),  // three bytes
        Primitive::Int16(std::numeric_limits<std::int16_t>::min()),
        Primitive::UInt16(65535),
        Primitive::Int32(std::numeric_limits<std::int32_t>::min()),
        Primitive::UInt32(0xFFFFFFFFu),
        Primitive::Int64(std::numeric_limits<std::int64_t>::min()),
        Primitive::UInt64(std::numeric_limits<std::uint64_t>::max()),
        Primitive::Single(-0.0f),
        Primitive::Single(std::bit_cast<float>(0x7FA00001u)),
        Primitive::Double(std::bit_cast<double>(0xFFF8000000000123ull)),
        Primitive::TimeSpan(-1),
        Primitive::DateTime(0x8000000000000001ull),
    };
    for (const Primitive& value : values) {
        SCOPED_TRACE(std::string(nrbf::PrimitiveTypeName(value.type)) + " " + std::to_string(value.bits));
        nrbf::Graph g;
        g.topLevel.push_back(g.AddArray(
            {1, nrbf::RecordType::ArraySinglePrimitive, {}, {1}, {}, MemberType::Of(value.type), {value}}));
        const nrbf::WriteResult written = nrbf::Write(g);
        ASSERT_EQ(written.error, "");
        const nrbf::ReadResult read = nrbf::Read(written.bytes);
        ASSERT_TRUE(read.graph) << read.error;
        // Equality has to go by the bits here: a NaN never equals itself as a float, and -0.0f
        // would pass for 0.0f.
        EXPECT_EQ(read.graph->arrays[0].elements, std::vector<nrbf::Value>{value});
    }
}

TEST(NrbfWriter, RefusesWhatCannotBeWritten) {
    struct Case {
        const char* name;
        std::vector<nrbf::Value> elements;
        const char* error;
    };
    // The short run's count is a single byte, so 256 is one too many. 0xD800 is half of a
    // surrogate pair and has no UTF-8 form alone. The array under test is number 0 in its graph,
    // so nesting {Array, 0} makes it contain itself, and the depth limit ends the descent. The
    // graph holds no class at all, so class index 5 points past the end.
    const std::vector<Case> cases = {
        {"a short null run of 256", {nrbf::NullRun{256, true}}, "does not fit ObjectNullMultiple256"},
        {"a surrogate Char", {Primitive{PrimitiveType::Char, 0xD800}}, "not a single UTF-16 code unit"},
        {"a Decimal",
         {Primitive{PrimitiveType::Decimal, 0}},
         "cannot write a value of primitive type Decimal"},
        {"a record that holds itself in place",
         {nrbf::Nested{{nrbf::ObjectKind::Array, 0}}},
         "deeper than 16"},
        {"a handle to nothing", {nrbf::Nested{{nrbf::ObjectKind::Class, 5}}}, "out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nrbf::Graph g;
        g.topLevel.push_back(g.AddArray({1,
                                         nrbf::RecordType::ArraySingleObject,
                                         {},
                                         {1},
                                         {},
                                         MemberType::Simple(nrbf::BinaryType::Object),
                                         c.elements}));
        const nrbf::WriteResult written = nrbf::Write(g);
        EXPECT_TRUE(written.bytes.empty());
        // Looks for a fragment, so the text around it may change. An empty error fails too, since
        // none of the fragments is found in it.
        EXPECT_NE(written.error.find(c.error), std::string::npos) << written.error;
    }
}
