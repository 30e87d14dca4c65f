/*
 * Takes the graph of a played save, spoils one thing in it, encodes it again and checks that
 * decoding fails with the expected text. Each row of the table pairs one edit with a piece of the
 * message it must cause. The edits work on class layouts, on the objects that share a layout, on
 * arrays found by id and on the top-level list. A layout's names and types run parallel to each
 * object's values, so a row that changes one usually changes the others too, leaving a single
 * fault for the decoder to meet.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/PlayedGraph.h"
#include "support/SaveValues.h"

// Streams that read as streams but are no save (support/PlayedGraph.h rewrites played.comp3's graph): each
// is refused with a message that says why.

using played_graph::ArrayById;
using played_graph::Bytes;
using played_graph::DeclareObjectHolding;
using played_graph::EachLayoutNamed;
using played_graph::LayoutNamed;
using played_graph::Member;
using played_graph::Played;
using played_graph::Stream;
using save_values::DecodeError;

namespace {
// One row of the table: change edits the graph in place, and error has to occur somewhere in the
// resulting message, so a row can leave out text it does not care about.
struct BadRewrite {
    // Printed through SCOPED_TRACE when the row fails, and the only thing that tells the rows
    // apart in the output.
    const char* name;
    std::function<void(Stream&)> change;
    const char* error;  // part of the message
};
}  // namespace

TEST(SaveObjectCodec, RejectsStreamsThatAreNotASave) {
    const std::vector<BadRewrite> rewrites = {
        {"an unknown class nobody refers to",
         [](Stream& s) {
             nrbf::ClassLayout layout{
                 "Cheat", 2, {"gold"}, {nrbf::MemberType::Of(nrbf::PrimitiveType::Int32)}, true};
             // The layout goes in first because the object refers to it by the index returned
             // here. One member name, one type and one value keep the new object consistent in
             // itself.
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
                 // The expected message stops inside the brackets after Cheat, so the row depends
                 // on the element class but not on how the rest of the name is printed.
                 l.name = "System.Collections.Generic.List`1[[Cheat, Assembly-CSharp]]";
             });
         },
         "unknown class 'System.Collections.Generic.List`1[[Cheat"},
        {"a root that is a LevelData", [](Stream& s) { s.graph.header.rootId = 4; },
         "root object is LevelData"},
        {"dropedResources spelled droppedResources",
         [](Stream& s) {
             // The spelling with one p is the one a save uses, so the correct English spelling is
             // what gets refused. Only the name at index 18 changes; its type and the values stay.
             s.graph.layouts[LayoutNamed(s.graph, "LevelData")].memberNames[18] = "droppedResources";
         },
         "unexpected member 'droppedResources'"},
        {"a member left out",
         [](Stream& s) {
             const std::uint32_t level = LayoutNamed(s.graph, "LevelData");
             // The last name, the last type and the last value of each LevelData go together.
             // Dropping only the name would leave lists of unequal length, which is a different
             // fault from a missing member.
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
             // Index 8 is currentY. Declaration and values both become Double, so the stream
             // agrees with itself and only the expected type of the member is violated.
             s.graph.layouts[level].memberTypes[8] = nrbf::MemberType::Of(nrbf::PrimitiveType::Double);
             for (nrbf::ClassObject& o : s.graph.classes) {
                 if (o.layout == level) o.values[8] = nrbf::Primitive::Double(1.0);
             }
         },
         "LevelData.currentY has the wrong type"},
        {"a boxed number of another type",
         [](Stream& s) {
             const std::uint32_t level = LayoutNamed(s.graph, "LevelData");
             // Declared Object, the member says nothing about its type and the value carries its
             // own. The refusal therefore comes from the boxed value, with a message unlike the
             // one for a wrong declaration.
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
                 // Id 1 is the SaveObject at the root, so the reference resolves, but to a record
                 // where a number is needed.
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
             // The same kind of string as in the levels row above, but in a number's place, where
             // the message only says that no number is there.
             DeclareObjectHolding(s.graph, "SaveObject", "Money",
                                  nrbf::Nested{s.graph.AddString({5000, "lots"})});
         },
         "SaveObject.Money holds no number"},
        {"levels declared as another array type",
         [](Stream& s) {
             // Only the declared element class changes; the value still refers to the real levels
             // array. The declaration alone is enough for a refusal.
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
             // The string is added at the top level beside the save's own objects, and is refused
             // although no member was changed to refer to it.
             s.graph.topLevel.push_back(s.graph.AddString({5000, "hello"}));
         },
         "holds a string"},
        {"a primitive array",
         [](Stream& s) {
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
             // Lengths 3 and 2 still multiply to 6 elements, so the row is about the shape and not
             // about a count that does not add up.
             ArrayById(s.graph, 3).shape = nrbf::BinaryArrayType::Rectangular;
             ArrayById(s.graph, 3).lengths = {3, 2};
         },
         "not a single-dimension array"},
        {"an array from lower bound 1",
         [](Stream& s) {
             // This array still has one dimension, but the shape that carries a lower bound gets
             // the same refusal as a rectangular one.
             ArrayById(s.graph, 3).shape = nrbf::BinaryArrayType::SingleOffset;
             ArrayById(s.graph, 3).lowerBounds = {1};
         },
         "not a single-dimension array"},
        {"one large record shared far more often than the file could hold",
         [](Stream& s) {
             // Each element is only a small reference to record 6, so the file stays short while
             // the decoded result would count that record 20000 times.
             ArrayById(s.graph, 3).elements.assign(20000, nrbf::Reference{6});
             // Must equal the number of elements assigned above, or the array would contradict
             // itself.
             ArrayById(s.graph, 3).lengths = {20000};
         },
         "far beyond the file's size"},
    };
    for (const BadRewrite& rewrite : rewrites) {
        SCOPED_TRACE(rewrite.name);
        // A fresh graph for each row, since the edits work in place and an earlier fault would
        // otherwise show up in later rows.
        Stream stream = Played();
        rewrite.change(stream);
        // A failed expectation does not stop the loop, so one run reports each bad row. The
        // message after it is decoded again only when the check fails.
        EXPECT_NE(DecodeError(Bytes(stream.graph)).find(rewrite.error), std::string::npos)
            << DecodeError(Bytes(stream.graph));
    }
}
