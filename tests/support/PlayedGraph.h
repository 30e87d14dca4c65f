#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "economy/SaveObject.h"
#include "nrbf/Graph.h"

// Other encodings of the same values, built by rewriting the graph of played.comp3.
//
// Ids there: root 1, levels array 3, records 4..9 (record 3 is id 6), its miners array 18 holding MinerData
// 38 (full record), 39 and 40; its lists 19 (cells), 20 (loose), 21 (stacked) with backing arrays 41 (512
// slots, 503 cells, then a run of 9 nulls), 42 (8 slots, 7 pieces, one null) and 43 (16 full); cells 50..552.
namespace played_graph {

// A stream's graph and the values it should decode to.
struct Stream {
    nrbf::Graph graph;
    SaveObject expected;
};

// played.comp3 as read, with the values of its dump.
Stream Played();

nrbf::ArrayObject& ArrayById(nrbf::Graph& g, std::int32_t id);
nrbf::Value& Member(nrbf::Graph& g, std::int32_t id, std::string_view member);
// The first layout whose class name starts with `prefix`.
std::uint32_t LayoutNamed(const nrbf::Graph& g, std::string_view prefix);
void EachLayoutNamed(nrbf::Graph& g, std::string_view prefix,
                     const std::function<void(nrbf::ClassLayout&)>& f);

// Every object gets its own full class record instead of reusing an earlier one.
void WriteEveryClassInFull(nrbf::Graph& g);
// A library record has to come before the first record that names it.
void PutLibrariesFirst(nrbf::Graph& g);
void RenumberIds(nrbf::Graph& g, const std::function<std::int32_t(std::int32_t)>& f);
// The cells' backing array ends in one run of 9 nulls: replace it.
void ReplaceCellNulls(nrbf::Graph& g, std::vector<nrbf::Value> nulls);
// Gives the list classes another text for the assembly of their element class.
void RenameListArguments(nrbf::Graph& g, std::string_view assembly);
// Every member of every class declared Object: numbers become boxed primitives, records stay as they are.
void DeclareEveryMemberObject(nrbf::Graph& g);
// One member of every object of a class declared Object and holding `value`.
void DeclareObjectHolding(nrbf::Graph& g, std::string_view className, std::string_view member,
                          const nrbf::Value& value);

// The graph written out; throws when it cannot be.
std::vector<std::uint8_t> Bytes(const nrbf::Graph& g);

}  // namespace played_graph
