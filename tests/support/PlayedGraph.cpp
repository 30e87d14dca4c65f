/*
 * Loads a recorded save as an editable graph, changes its declarations, ids or values in place,
 * and turns it back into bytes. Played supplies the graph together with the values it should
 * decode to, the edits then work directly on that graph, and Bytes comes last. A member name is
 * tied to its value only by position, so an edit that changes a declared type may have to change
 * the values of the objects using that layout too.
 */
#include "support/PlayedGraph.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "nrbf/StreamReader.h"
#include "nrbf/StreamWriter.h"
#include "support/SaveValues.h"
#include "support/TestBytes.h"

namespace played_graph {

namespace {

nrbf::ClassObject& ClassById(nrbf::Graph& g, std::int32_t id) {
    // The index counts within the list for the record's own kind, so `id` must belong to a class
    // object; ArrayById is the counterpart for arrays.
    return g.classes.at(g.Find(id).value().index);
}

// The position found in memberNames also indexes memberTypes and each object's values.
std::size_t Slot(const nrbf::Graph& g, std::uint32_t layout, std::string_view member) {
    const auto& names = g.layouts.at(layout).memberNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == member) return i;
    }
    throw std::runtime_error("no member " + std::string(member));
}

}  // namespace

Stream Played() {
    nrbf::ReadResult read = nrbf::Read(ReadFile("played.comp3"));
    if (!read.graph) throw std::runtime_error(read.error);
    return {std::move(*read.graph), save_values::ExpectedSave("played.json")};
}

nrbf::ArrayObject& ArrayById(nrbf::Graph& g, std::int32_t id) {
    return g.arrays.at(g.Find(id).value().index);
}

nrbf::Value& Member(nrbf::Graph& g, std::int32_t id, std::string_view member) {
    nrbf::ClassObject& object = ClassById(g, id);
    return object.values.at(Slot(g, object.layout, member));
}

std::uint32_t LayoutNamed(const nrbf::Graph& g, std::string_view prefix) {
    for (std::uint32_t i = 0; i < g.layouts.size(); ++i) {
        if (g.layouts[i].name.starts_with(prefix)) return i;
    }
    throw std::runtime_error("no class " + std::string(prefix));
}

void EachLayoutNamed(nrbf::Graph& g, std::string_view prefix,
                     const std::function<void(nrbf::ClassLayout&)>& f) {
    // Unlike LayoutNamed this visits each match, and `f` must not add layouts while the loop runs
    // over them.
    for (nrbf::ClassLayout& layout : g.layouts) {
        if (layout.name.starts_with(prefix)) f(layout);
    }
}

void WriteEveryClassInFull(nrbf::Graph& g) {
    for (nrbf::ClassObject& object : g.classes) {
        if (!object.metadataId) continue;
        // Without a metadataId the object no longer borrows an earlier record's description, so it
        // takes a layout entry through AddLayout first.
        object.layout = g.AddLayout(g.layouts[object.layout]);
        object.metadataId.reset();
    }
}

void PutLibrariesFirst(nrbf::Graph& g) {
    for (nrbf::Library& library : g.libraries) library.before = g.topLevel.front();
}

// `f` runs once per occurrence of an id, so it must give the same answer each time and keep
// different ids apart: adding 100 turns array 41 and each reference to it into 141.
void RenumberIds(nrbf::Graph& g, const std::function<std::int32_t(std::int32_t)>& f) {
    g.header.rootId = f(g.header.rootId);
    auto values = [&](std::vector<nrbf::Value>& list) {
        for (nrbf::Value& value : list) {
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

void ReplaceCellNulls(nrbf::Graph& g, std::vector<nrbf::Value> nulls) {
    auto& elements = ArrayById(g, 41).elements;
    // A failed assertion returns from this function only, leaving the graph unchanged. The
    // replacement must cover 9 slots too, as 503 cells + 9 nulls fill the array's 512.
    ASSERT_EQ(elements.back(), (nrbf::Value{nrbf::NullRun{9, true}}));
    elements.pop_back();
    elements.insert(elements.end(), nulls.begin(), nulls.end());
}

void RenameListArguments(nrbf::Graph& g, std::string_view assembly) {
    auto rename = [&](std::string& name) {
        for (std::string_view element : {"MineCellData", "MineResourceData"}) {
            // The "System." test spares the element classes themselves, whose own names also
            // contain the text searched for.
            if (name.find(element) != std::string::npos && name.starts_with("System.")) {
                name = "System.Collections.Generic.List`1[[" + std::string(element) + ", " +
                       std::string(assembly) + "]]";
            }
        }
    };
    for (nrbf::ClassLayout& layout : g.layouts) {
        rename(layout.name);
        for (nrbf::MemberType& type : layout.memberTypes) rename(type.className);
    }
}

void DeclareEveryMemberObject(nrbf::Graph& g) {
    for (nrbf::ClassLayout& layout : g.layouts) {
        for (nrbf::MemberType& type : layout.memberTypes)
            type = nrbf::MemberType::Simple(nrbf::BinaryType::Object);
    }
    for (nrbf::ClassObject& object : g.classes) {
        for (nrbf::Value& value : object.values) {
            // An Object member carries its primitive type with the value, so bare primitives must
            // be wrapped to match the new declaration.
            if (const auto* raw = std::get_if<nrbf::Primitive>(&value)) value = nrbf::Typed{*raw};
        }
    }
}

void DeclareObjectHolding(nrbf::Graph& g, std::string_view className, std::string_view member,
                          const nrbf::Value& value) {
    const std::uint32_t layout = LayoutNamed(g, className);
    const std::size_t k = Slot(g, layout, member);
    g.layouts[layout].memberTypes[k] = nrbf::MemberType::Simple(nrbf::BinaryType::Object);
    for (nrbf::ClassObject& o : g.classes) {
        // The declaration belongs to the shared layout, so each object using it needs the new
        // value.
        if (o.layout == layout) o.values[k] = value;
    }
}

std::vector<std::uint8_t> Bytes(const nrbf::Graph& g) {
    nrbf::WriteResult written = nrbf::Write(g);
    if (!written.error.empty()) throw std::runtime_error(written.error);
    // A member of a local is not moved implicitly on return, so the move avoids copying the whole
    // stream.
    return std::move(written.bytes);
}

}  // namespace played_graph
