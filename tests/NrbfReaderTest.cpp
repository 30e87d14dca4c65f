/*
 * Feeds the reader streams spelled out as hex text and checks what comes back: a graph, or an
 * error with the expected reason. The fragments below are joined in stream order (header, library,
 * object, end record), and a malformed case differs from a valid stream in one chosen place. Most
 * refusals go through ReadError, which folds a result into one string, so that acceptance and
 * refusal can be compared alike. The rest covers every cut of a real file, null runs, the nesting
 * bound and the hook that supplies missing member types, whose graph is also written back and
 * compared byte for byte.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "nrbf/StreamReader.h"
#include "nrbf/StreamWriter.h"
#include "support/TestBytes.h"

namespace {

// Spells an int32 as the stream stores it, lowest byte first, but each byte with its high digit
// first: -2 is 0xFFFFFFFE and gives "FEFFFFFF".
std::string Int32Hex(std::int32_t value) {
    std::string hex;
    // Through unsigned, so that a negative id keeps its two's complement bits and the shifts below
    // bring in zeros.
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        static const char* digits = "0123456789ABCDEF";
        const auto byte = static_cast<std::uint8_t>(bits >> (8 * i));
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex;
}

// Record type 0, then four int32s, lowest byte first: root id 1, header id -1, version 1 and 0.
// The objects in the fragments below have id 1 so that this root names a record; a stream with
// another root has to spell out its own header.
const std::string kHeader = "00 01000000 FFFFFFFF 01000000 00000000 ";
const std::string kLibrary = "0C 02000000 01 41 ";  // library 2, "A"
// Class "C" (id 1, library 2) with one Int32 member "v", followed by its value 42.
const std::string kClass = "05 01000000 01 43 01000000 01 76 00 08 02000000 2A000000 ";
// Class "O" (id 1, library 2) with one member "o" of type Object; its value follows.
const std::string kObjectClass = "05 01000000 01 4F 01000000 01 6F 02 02000000 ";
const std::string kEnd = "0B";

// Gives "read" for an accepted stream and the reader's message for a refused one. No reason
// expected below occurs within "read", so a stream accepted by mistake fails its check.
std::string ReadError(const std::vector<std::uint8_t>& bytes, const nrbf::ReadOptions& options = {}) {
    const nrbf::ReadResult result = nrbf::Read(bytes, options);
    if (result.graph) return "read";
    // A refusal with no message gets a text of its own, so it matches none of the expected reasons
    // either.
    return result.error.empty() ? "failed without a message" : result.error;
}

}  // namespace

// One library, one class and its value: 2A000000 is 42, lowest byte first.
TEST(NrbfReader, ReadsTheSmallestStream) {
    const nrbf::ReadResult result = nrbf::Read(Hex(kHeader + kLibrary + kClass + kEnd));
    ASSERT_TRUE(result.graph) << result.error;
    const nrbf::Graph& g = *result.graph;
    ASSERT_EQ(g.classes.size(), 1u);
    EXPECT_EQ(g.layouts[0].name, "C");
    EXPECT_EQ(g.layouts[0].libraryId, 2);
    EXPECT_EQ(g.libraries[0].name, "A");
    // The library remembers which top-level object it stood in front of, here the first and only
    // one.
    EXPECT_EQ(g.libraries[0].before, g.topLevel[0]);
    EXPECT_EQ(g.classes[0].values, std::vector<nrbf::Value>{nrbf::Primitive::Int32(42)});
}

TEST(NrbfReader, RefusesMalformedStreamsWithAReason) {
    // The error is a fragment of the message, not the whole of it, so the wording around it can
    // change without breaking the case.
    struct Case {
        const char* name;
        std::string hex;
        const char* error;
    };
    // The array cases append their record to this; it holds no object yet, so id 1 is still free
    // for the array.
    const std::string array = kHeader + kLibrary;
    // Sizes are chosen so that trusting them would go wrong. String lengths come in groups of
    // seven bits, where a set top bit means another group follows: FF FF FF FF 0F gives 2^32-1,
    // and 7F promises 127 bytes where one follows. The overflowing element count is 65536 x 65536
    // = 2^32, though each length alone fits an int32. Counts of 2^31-1 stand before a few bytes at
    // most, so they must be refused for lack of input.
    const std::vector<Case> cases = {
        {"empty", "", "empty stream"},
        {"no header", kEnd, "does not start with a header"},
        {"version 2.0", "00 01000000 FFFFFFFF 02000000 00000000 0B", "unsupported format version 2.0"},
        {"unknown record type", kHeader + "30", "record type 48 cannot stand at the top level"},
        {"reference at the top level", kHeader + "09 01000000 0B", "record type 9 cannot stand"},
        {"method call record", kHeader + "15", "record type 21 cannot stand"},
        {"no end record", kHeader + kLibrary + kClass, "ends without an end record"},
        {"bytes after the end", kHeader + kLibrary + kClass + kEnd + " 00", "1 bytes follow the end record"},
        {"string length of six groups", kHeader + "0C 02000000 FF FF FF FF FF 01", "length-prefixed string"},
        {"string length over 2^31", kHeader + "0C 02000000 FF FF FF FF 0F", "length-prefixed string"},
        {"string longer than the stream", kHeader + "0C 02000000 7F 41", "length-prefixed string"},
        {"duplicate object id", kHeader + kLibrary + kClass + kClass + kEnd, "duplicate object id 1"},
        {"duplicate library id", kHeader + kLibrary + kLibrary + kClass + kEnd, "duplicate library id 2"},
        {"object id 0", kHeader + kLibrary + "05 00000000 01 43 00000000 02000000 0B", "object id 0"},
        {"ClassWithId before any class record", kHeader + "01 05000000 09000000 0B",
         "no earlier class record"},
        {"undefined library", kHeader + "05 01000000 01 43 00000000 07000000 0B", "undefined library id 7"},
        {"member type naming an undefined library",
         kHeader + kLibrary + "05 01000000 01 43 01000000 01 76 04 01 44 07000000 02000000 0A 0B",
         "undefined library id 7"},
        {"negative member count", kHeader + kLibrary + "05 01000000 01 43 FFFFFFFF", "negative member count"},
        {"member count far beyond the stream", kHeader + kLibrary + "05 01000000 01 43 FFFFFF7F 01 76",
         "ends inside member names"},
        {"unknown binary type", kHeader + kLibrary + "05 01000000 01 43 01000000 01 76 09",
         "unknown binary type 9"},
        {"unknown primitive type", kHeader + kLibrary + "05 01000000 01 43 01000000 01 76 00 04",
         "unknown primitive type 4"},
        {"Decimal", kHeader + kLibrary + "05 01000000 01 43 01000000 01 76 00 05",
         "Decimal is not supported"},
        {"truncated value", kHeader + kLibrary + "05 01000000 01 43 01000000 01 76 00 08 02000000 2A00",
         "ends inside a primitive value"},
        {"bad UTF-8 Char", kHeader + kLibrary + "05 01000000 01 43 01000000 01 76 00 03 02000000 FF 0B",
         "bad or truncated Char"},
        {"2^31-1 Int32 values in a few bytes", array + "0F 01000000 FFFFFF7F 08 0B", "does not fit"},
        {"BinaryArray of 2^31-1 Int32 values", array + "07 01000000 00 01000000 FFFFFF7F 00 08 0B",
         "does not fit"},
        {"2^31-1 object slots with one value", array + "10 01000000 FFFFFF7F 0A",
         "ends inside a member value"},
        {"negative array length", array + "10 01000000 FFFFFFFF", "negative array length"},
        {"rank 2 for a single array", array + "07 01000000 00 02000000", "array of rank 2"},
        {"rank 0", array + "07 01000000 02 00000000", "array of rank 0"},
        {"rank beyond the stream", array + "07 01000000 02 FFFFFF7F 01000000", "ends inside array lengths"},
        {"element count overflowing", array + "07 01000000 02 02000000 00000100 00000100 02",
         "too many elements"},
        {"unknown array shape", array + "07 01000000 06 01000000", "unknown array shape 6"},
        {"negative null run", array + "10 01000000 02000000 0E FFFFFFFF", "null run of length -1"},
        {"null run past the end", array + "10 01000000 02000000 0D 03", "past the end of the array"},
        {"null run as a member", kHeader + kLibrary + kObjectClass + "0D 02 0B", "null run outside an array"},
        {"array in place of a member", kHeader + kLibrary + kObjectClass + "10 02000000 00000000 0B",
         "array record written in place"},
        {"string array holding a class", array + "11 03000000 01000000 " + kClass + kEnd,
         "string array holds"},
        {"reference to an undefined id", kHeader + kLibrary + kObjectClass + "09 09000000 0B",
         "reference to undefined object id 9"},
        {"root id not in the stream", "00 05000000 FFFFFFFF 01000000 00000000 " + kLibrary + kClass + kEnd,
         "root id 5 names no record"},
        {"library before the end record",
         kHeader + kLibrary + kClass + kLibrary.substr(0, 3) + "03000000 01 41 0B",
         "library record not followed by an object"},
        {"library before a reference", kHeader + kLibrary + kObjectClass + "0C 03000000 01 41 09 01000000 0B",
         "library record not followed by an object"},
        {"member types left out, none supplied",
         kHeader + kLibrary + "03 01000000 01 43 01000000 01 76 02000000", "has no member types"},
    };
    for (const Case& c : cases) {
        // Names the case in a failure, since all of them share the one check below, which lets the
        // loop go on to the next case.
        SCOPED_TRACE(c.name);
        const std::string error = ReadError(Hex(c.hex));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(NrbfReader, RefusesEveryTruncationOfAReferenceFile) {
    const std::vector<std::uint8_t> bytes = ReadFile("fresh.comp3");
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        // A copy of exactly this length, from empty to one byte short of the file, so the cut is
        // the real end of the reader's input.
        const std::vector<std::uint8_t> prefix(bytes.begin(),
                                               bytes.begin() + static_cast<std::ptrdiff_t>(length));
        ASSERT_NE(ReadError(prefix), "read") << "cut to " << length;
    }
}

// A null run stands for its slots without one entry per slot: a huge, empty array stays small.
TEST(NrbfReader, KeepsNullRunsCompressed) {
    const nrbf::ReadResult result =
        nrbf::Read(Hex(kHeader + "10 01000000 FFFFFF7F 0E FEFFFF7F 0A " + kEnd));  // 2^31-2 nulls, then one
    ASSERT_TRUE(result.graph) << result.error;
    const nrbf::ArrayObject& array = result.graph->arrays[0];
    EXPECT_EQ(array.lengths, std::vector<std::int32_t>{0x7FFFFFFF});
    // Two entries for over two billion slots: the single null is kept apart from the run, not
    // merged into it.
    EXPECT_EQ(array.elements, (std::vector<nrbf::Value>{nrbf::NullRun{0x7FFFFFFE, false}, nrbf::Null{}}));
}

// ObjectNullMultiple256 counts with a byte, and 0 is a valid count: it covers no slot and is not kept.
TEST(NrbfReader, ReadsAShortNullRunOfZero) {
    const nrbf::ReadResult result =
        nrbf::Read(Hex(kHeader + "10 01000000 02000000 0D 00 0A 0D 00 0A " + kEnd));
    ASSERT_TRUE(result.graph) << result.error;
    EXPECT_EQ(result.graph->arrays[0].elements, (std::vector<nrbf::Value>{nrbf::Null{}, nrbf::Null{}}));
    // Zero still fits nowhere but in an array.
    EXPECT_NE(
        ReadError(Hex(kHeader + kLibrary + kObjectClass + "0D 00 0B")).find("null run outside an array"),
        std::string::npos);
}

// Records written in place nest by recursion, so the depth has a fixed bound, and input deeper than it is
// refused instead of running out of stack.
TEST(NrbfReader, BoundsTheNestingOfRecordsWrittenInPlace) {
    // Class N (id -1) whose one member is another N, written in place as a ClassWithId reusing it.
    auto chain = [](int nested) {
        // The root is -1 here, the id of the outermost N. Its member is declared as class N of
        // library 2, so that another N may stand as its value.
        std::string hex = "00 FFFFFFFF FFFFFFFF 01000000 00000000 " + kLibrary +
                          "05 FFFFFFFF 01 4E 01000000 01 6E 04 01 4E 02000000 02000000 ";
        // Each link is a record of type 1: its own new id, counting down from -2, then -1, the id
        // of the record whose layout it reuses. With no values of its own yet, its member is the
        // next link.
        for (int i = 0; i < nested; ++i) hex += "01 " + Int32Hex(-2 - i) + " FFFFFFFF ";
        // The innermost N still needs a value for its member; the null ends the chain.
        return hex + "0A " + kEnd;
    };
    nrbf::ReadOptions options;
    options.maxNesting = 16;
    // The outermost N stands at the top level and does not count as nested, so 16 links just fit a
    // bound of 16 and the 17th is one too deep.
    EXPECT_EQ(ReadError(Hex(chain(16)), options), "read");
    EXPECT_NE(ReadError(Hex(chain(17)), options).find("nested in place deeper than 16"), std::string::npos);
    EXPECT_NE(ReadError(Hex(chain(20)), options), "read");
}

TEST(NrbfReader, AsksTheHookForMemberTypesTheRecordLeavesOut) {
    // ClassWithMembers "C" in library "A" with members a (Int32) and b (Single), then
    // SystemClassWithMembers "S" with member s (Int32).
    const auto bytes =
        Hex(kHeader + kLibrary + "03 01000000 01 43 02000000 01 61 01 62 02000000 2A000000 0000C03F" +
            "02 02000000 01 53 01000000 01 73 07000000" + kEnd);
    std::vector<std::string> asked;
    nrbf::ReadOptions options;
    options.memberTypes =
        [&](std::string_view name, std::string_view library,
            const std::vector<std::string>& members) -> std::optional<std::vector<nrbf::MemberType>> {
        // Records each question as class/library/member count, to check afterwards what was asked
        // and in which order.
        asked.push_back(std::string(name) + "/" + std::string(library) + "/" +
                        std::to_string(members.size()));
        if (name == "C") {
            return std::vector{nrbf::MemberType::Of(nrbf::PrimitiveType::Int32),
                               nrbf::MemberType::Of(nrbf::PrimitiveType::Single)};
        }
        // Reached for S, whose one member is an Int32.
        return std::vector{nrbf::MemberType::Of(nrbf::PrimitiveType::Int32)};
    };
    const nrbf::ReadResult result = nrbf::Read(bytes, options);
    ASSERT_TRUE(result.graph) << result.error;
    // One question for each record, in stream order. A system class names no library, so the hook
    // gets an empty one for S.
    EXPECT_EQ(asked, (std::vector<std::string>{"C/A/2", "S//1"}));
    EXPECT_EQ(result.graph->classes[0].values,
              (std::vector<nrbf::Value>{nrbf::Primitive::Int32(42), nrbf::Primitive::Single(1.5f)}));
    EXPECT_EQ(result.graph->classes[1].values, std::vector<nrbf::Value>{nrbf::Primitive::Int32(7)});
    // The layout remembers that its types came from the hook; they must not be written out, or the
    // bytes would differ from those read.
    EXPECT_FALSE(result.graph->layouts[0].typesInStream);
    // Written back, the records again leave the types out.
    EXPECT_EQ(nrbf::Write(*result.graph).bytes, bytes);

    // An answer whose length differs from the member count cannot be matched to the members, so it
    // is refused like no answer at all. C comes first in the stream, so reading stops there.
    options.memberTypes = [](std::string_view, std::string_view, const std::vector<std::string>&) {
        return std::optional(
            std::vector{nrbf::MemberType::Of(nrbf::PrimitiveType::Int32)});  // one too few for C
    };
    EXPECT_NE(ReadError(bytes, options).find("none are known for it"), std::string::npos);
}
