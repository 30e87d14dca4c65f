/*
 * Checks that the save decoder depends on the values in a stream and not on how they are encoded.
 * Each row of a table edits the object graph of a played save; the loop at the end takes a fresh
 * graph for each row, applies the edit, turns the graph into bytes, decodes them and compares the
 * result with the expected save carried beside the graph. A row that changes the values too must
 * change that expected save to match. The numbers given to ArrayById, Find and Member are object
 * ids of this one graph.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "economy/SaveObjectCodec.h"
#include "support/PlayedGraph.h"
#include "support/SaveValues.h"
#include "support/TestBytes.h"

// Other encodings of the same values as played.comp3 (support/PlayedGraph.h rewrites its graph): every one
// reads back to the same save.

using played_graph::ArrayById;
using played_graph::Bytes;
using played_graph::DeclareEveryMemberObject;
using played_graph::EachLayoutNamed;
using played_graph::LayoutNamed;
using played_graph::Member;
using played_graph::Played;
using played_graph::PutLibrariesFirst;
using played_graph::RenameListArguments;
using played_graph::RenumberIds;
using played_graph::ReplaceCellNulls;
using played_graph::Stream;
using played_graph::WriteEveryClassInFull;
using save_values::Describe;

namespace {

struct Rewrite {
    // The loop compares against the name "unchanged", so that row must keep it.
    const char* name;
    std::function<void(Stream&)> change;
};

}  // namespace

TEST(SaveObjectCodec, ReadsOtherValidEncodingsOfTheSameValues) {
    const std::vector<Rewrite> rewrites = {
        {"unchanged", [](Stream&) {}},
        {"every class record written in full", [](Stream& s) { WriteEveryClassInFull(s.graph); }},
        {"a ClassWithId object referred to before the record whose class it reuses",
         [](Stream& s) {
             // Turning the references round also turns round the miners the save holds, so the
             // expected list follows.
             std::reverse(ArrayById(s.graph, 18).elements.begin(), ArrayById(s.graph, 18).elements.end());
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
             // The runs must add up to the nine nulls they replace: 1 + 3 + 5 = 9. True picks the
             // short record, whose count is one byte.
             ReplaceCellNulls(s.graph, {nrbf::Null{}, nrbf::NullRun{3, true}, nrbf::NullRun{5, false}});
         }},
        {"a short null run of zero among the records",
         [](Stream& s) {
             auto& elements = ArrayById(s.graph, 41).elements;
             // A run of zero stands for no element, so the array's declared length still fits.
             elements.insert(elements.begin() + 1, nrbf::NullRun{0, true});
         }},
        {"number members declared Object, holding boxed primitives",
         [](Stream& s) {
             const std::uint32_t level = LayoutNamed(s.graph, "LevelData");
             for (const std::size_t k : {std::size_t{0}, std::size_t{8}}) {  // mergeLevel, currentY
                 // The type belongs to the layout, which objects share, so each object using it
                 // must have its value boxed as well. Typed carries the primitive's type, which a
                 // member declared Object no longer gives.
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
             // A class that borrows its layout needs the earlier record, so classes are written in
             // full before the reversal. The reversal moves libraries behind the classes that name
             // them, so they are put back in front last.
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
             // The list is now written inside object 6; left at the top level too, the same id
             // would appear twice.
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
                 // This record has no field for an element type, so the declared type becomes
                 // Object with it.
                 array.record = nrbf::RecordType::ArraySingleObject;
                 array.elementType = nrbf::MemberType::Simple(nrbf::BinaryType::Object);
             }
         }},
        {"every array single-offset with lower bound 0",
         [](Stream& s) {
             for (nrbf::ArrayObject& array : s.graph.arrays) {
                 array.shape = nrbf::BinaryArrayType::SingleOffset;
                 // The offset shape carries a lower bound for each dimension; 0 leaves the indexes
                 // as they were.
                 array.lowerBounds = {0};
             }
         }},
        {"members of every class in reverse order",
         [](Stream& s) {
             // Names, types and values are matched by position, so all three are reversed
             // together. The decoder then has to find members by name.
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
             // The library's name also stands in the type arguments of the list classes, so both
             // places must agree.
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
             // The decoder is then left with member names and no declared types.
             for (nrbf::ClassLayout& layout : s.graph.layouts) layout.typesInStream = false;
         }},
        {"list classes in a named core library",
         [](Stream& s) {
             s.graph.libraries.push_back(
                 {77, "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089", {}});
             // Library 77 must come before the class records that refer to it.
             PutLibrariesFirst(s.graph);
             EachLayoutNamed(s.graph, "System.", [](nrbf::ClassLayout& layout) { layout.libraryId = 77; });
             for (nrbf::MemberType& type : s.graph.layouts[LayoutNamed(s.graph, "LevelData")].memberTypes) {
                 // A system class names no library; once the list classes belong to 77, the
                 // members holding them must be declared that way too.
                 if (type.type == nrbf::BinaryType::SystemClass)
                     type = nrbf::MemberType::Class(type.className, 77);
             }
         }},
        {"a levels array with an empty seventh slot",
         [](Stream& s) {
             ArrayById(s.graph, 3).elements.push_back(nrbf::Null{});
             // The length grows from 6 to 7 with the slot. The expected save keeps six levels,
             // since an empty slot yields none.
             ArrayById(s.graph, 3).lengths = {7};
         }},
        {"all six records are one shared object",
         [](Stream& s) {
             for (nrbf::Value& element : ArrayById(s.graph, 3).elements) element = nrbf::Reference{6};
             // Object 6 is the third level, so six references to it read back as six equal levels.
             s.expected.levels = std::vector<LevelData>(6, s.expected.levels[2]);
         }},
        {"two lists share one backing array",
         [](Stream& s) {
             Member(s.graph, 21, "_items") = nrbf::Reference{42};
             // The size says how many entries of the array are in use, so it has to change along
             // with _items.
             Member(s.graph, 21, "_size") = nrbf::Primitive::Int32(7);
             s.expected.levels[2].stackResources = s.expected.levels[2].dropedResources;
         }},
        {"the root written last",
         [](Stream& s) {
             // Moves the first record behind the others, which keep their order.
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
             // 6 becomes 6007 and -6 becomes -6007: the sign is kept and no two ids meet.
             RenumberIds(s.graph, [](std::int32_t id) { return id * 1000 + (id > 0 ? 7 : -7); });
         }},
        {"dense ids",
         [](Stream& s) {
             std::unordered_map<std::int32_t, std::int32_t> dense;
             // Numbers classes and then arrays from 3 without gaps; the size is read before the
             // insertion, so the first gets 0 + 3 = 3.
             for (const nrbf::ClassObject& o : s.graph.classes)
                 dense.emplace(o.id, static_cast<std::int32_t>(dense.size() + 3));
             for (const nrbf::ArrayObject& a : s.graph.arrays)
                 dense.emplace(a.id, static_cast<std::int32_t>(dense.size() + 3));
             // An id that is neither a class's nor an array's makes at() throw.
             RenumberIds(s.graph, [&](std::int32_t id) { return dense.at(id); });
         }},
        {"a PoolTag as a referenced record of its own",
         [](Stream& s) {
             nrbf::Value& tag = Member(s.graph, 51, "PoolTag");
             // The handle is copied out before the member is overwritten. The record needs an id
             // to be referred to, and comes at the end of the stream, after the reference.
             const nrbf::ObjectHandle handle = std::get<nrbf::Nested>(tag).object;
             s.graph.classes[handle.index].id = 90001;
             s.graph.topLevel.push_back(handle);
             tag = nrbf::Reference{90001};
         }},
        {"a cell written in place inside its backing array",
         [](Stream& s) {
             const nrbf::ObjectHandle cell = s.graph.Find(50).value();
             // Keeps cell 50 from being written a second time outside array 41.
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
        // Works both ways: the unchanged row must reproduce the file byte for byte, and each other
        // row must differ from it, which proves that its edit reached the stream.
        EXPECT_EQ(bytes == original, std::string_view(rewrite.name) == "unchanged");
        const save_codec::DecodeResult result = save_codec::Decode(bytes);
        // A failed decode ends the whole test with later rows untried; a mismatch on the next line
        // lets the loop go on.
        ASSERT_TRUE(result.save) << result.error;
        EXPECT_EQ(Describe(*result.save), Describe(stream.expected));
    }
}
