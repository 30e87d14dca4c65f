/*
 * Adds records to the graph's vectors and finds them again by handle or by id. A handle is an
 * index, so it survives growth of its vector but not removal or reordering of records. The Add
 * methods do not touch ids or libraryIds: whoever fills the graph must insert the ids itself or
 * call IndexIds before lookups by id can succeed.
 */
#include "nrbf/Graph.h"

#include <stdexcept>

namespace nrbf {

namespace {
std::uint32_t NextIndex(std::size_t size) {
    // A larger size would be cut to 32 bits and the handle would name an earlier record.
    if (size >= UINT32_MAX) throw std::length_error("nrbf graph holds too many records");
    return static_cast<std::uint32_t>(size);
}
}  // namespace

std::uint32_t Graph::AddLayout(ClassLayout layout) {
    const std::uint32_t index = NextIndex(layouts.size());
    layouts.push_back(std::move(layout));
    return index;
}

ObjectHandle Graph::AddClass(ClassObject object) {
    const ObjectHandle handle{ObjectKind::Class, NextIndex(classes.size())};
    classes.push_back(std::move(object));
    return handle;
}

ObjectHandle Graph::AddArray(ArrayObject array) {
    const ObjectHandle handle{ObjectKind::Array, NextIndex(arrays.size())};
    arrays.push_back(std::move(array));
    return handle;
}

ObjectHandle Graph::AddString(StringObject string) {
    const ObjectHandle handle{ObjectKind::String, NextIndex(strings.size())};
    strings.push_back(std::move(string));
    return handle;
}

// An index past the end throws std::out_of_range here, while Holds answers false for it.
std::int32_t Graph::IdOf(ObjectHandle handle) const {
    switch (handle.kind) {
        case ObjectKind::Class:
            return classes.at(handle.index).id;
        case ObjectKind::Array:
            return arrays.at(handle.index).id;
        case ObjectKind::String:
            return strings.at(handle.index).id;
    }
    return 0;
}

std::optional<ObjectHandle> Graph::Find(std::int32_t id) const {
    return ids.Find(id);
}

bool Graph::Holds(ObjectHandle handle, std::int32_t id) const {
    switch (handle.kind) {
        case ObjectKind::Class:
            return handle.index < classes.size() && classes[handle.index].id == id;
        case ObjectKind::Array:
            return handle.index < arrays.size() && arrays[handle.index].id == id;
        case ObjectKind::String:
            return handle.index < strings.size() && strings[handle.index].id == id;
    }
    return false;
}

std::optional<ObjectHandle> Graph::Resolve(const Value& value) const {
    if (const auto* ref = std::get_if<Reference>(&value)) {
        // A Reference made from an id alone has the default target, class 0. Holds rejects that
        // unless class 0 really has the id, so the lookup below decides.
        if (Holds(ref->target, ref->id)) return ref->target;
        return Find(ref->id);
    }
    if (const auto* nested = std::get_if<Nested>(&value)) return nested->object;
    return std::nullopt;
}

const Library* Graph::FindLibrary(std::int32_t id) const {
    const auto found = libraryIds.find(id);
    // The pointer goes into the libraries vector, so adding a library can invalidate it.
    return found == libraryIds.end() ? nullptr : &libraries[found->second];
}

bool Graph::IndexIds() {
    ids.Clear();
    bool unique = true;
    // Insert stands before the && so that it still runs after a first duplicate; the other way
    // round, all later records would be left out. The first record with an id keeps it, in the
    // order classes, arrays, strings.
    auto add = [&](std::int32_t id, ObjectHandle handle) { unique = ids.Insert(id, handle) && unique; };
    for (std::uint32_t i = 0; i < classes.size(); ++i) add(classes[i].id, {ObjectKind::Class, i});
    for (std::uint32_t i = 0; i < arrays.size(); ++i) add(arrays[i].id, {ObjectKind::Array, i});
    for (std::uint32_t i = 0; i < strings.size(); ++i) add(strings[i].id, {ObjectKind::String, i});
    libraryIds.clear();
    for (std::uint32_t i = 0; i < libraries.size(); ++i) {
        unique = libraryIds.emplace(libraries[i].id, i).second && unique;
    }
    return unique;
}

}  // namespace nrbf
