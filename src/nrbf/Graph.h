#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "nrbf/Handle.h"
#include "nrbf/IdIndex.h"
#include "nrbf/Primitive.h"
#include "nrbf/Records.h"

// The object graph of one stream, kept as close to the records as needed to write them back unchanged:
// ids, record kinds, null runs, class records reused by id and the order of everything are all explicit.
namespace nrbf {

// The type of one member (or of an array's elements) as member type information states it.
struct MemberType {
    BinaryType type = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::None;  // Primitive and PrimitiveArray
    std::string className;                          // SystemClass and Class
    std::int32_t libraryId = 0;                     // Class

    static MemberType Of(PrimitiveType p) { return {BinaryType::Primitive, p, {}, 0}; }
    static MemberType Class(std::string name, std::int32_t library) {
        return {BinaryType::Class, PrimitiveType::None, std::move(name), library};
    }
    static MemberType SystemClass(std::string name) {
        return {BinaryType::SystemClass, PrimitiveType::None, std::move(name), 0};
    }
    static MemberType Simple(BinaryType t) { return {t, PrimitiveType::None, {}, 0}; }

    bool operator==(const MemberType&) const = default;
};

// What a full class record says about a class. ClassWithId records share the layout of an earlier one.
struct ClassLayout {
    std::string name;
    std::optional<std::int32_t> libraryId;  // absent for system classes
    std::vector<std::string> memberNames;
    std::vector<MemberType> memberTypes;  // parallel to memberNames
    // False for record types 2 and 3, whose member types are not on the wire but came from the caller.
    bool typesInStream = true;

    bool operator==(const ClassLayout&) const = default;
};

struct Null {  // ObjectNull
    bool operator==(const Null&) const = default;
};
struct NullRun {  // ObjectNullMultiple256 (small) or ObjectNullMultiple; only among array elements
    std::int32_t count = 0;
    bool small = false;
    bool operator==(const NullRun&) const = default;
};
struct Reference {  // MemberReference
    Reference() = default;
    explicit Reference(std::int32_t referenced) : id(referenced) {}

    std::int32_t id = 0;
    // Where the reader found `id`: a hint that spares a lookup, used only while that record has this id.
    ObjectHandle target;
    bool operator==(const Reference& other) const { return id == other.id; }
};
struct Typed {  // MemberPrimitiveTyped: a boxed primitive where an object is expected
    Primitive value;
    bool operator==(const Typed&) const = default;
};
struct Nested {  // a record written in place (a class record or a string)
    ObjectHandle object;
    bool operator==(const Nested&) const = default;
};

// A raw Primitive is what a member of primitive type holds; everything else is a record.
using Value = std::variant<Primitive, Typed, Null, NullRun, Reference, Nested>;

struct ClassObject {
    std::int32_t id = 0;
    std::uint32_t layout = 0;                // into Graph::layouts
    std::optional<std::int32_t> metadataId;  // set: written as a ClassWithId naming this object id
    std::vector<Value> values;               // in the layout's member order
};

struct ArrayObject {
    std::int32_t id = 0;
    // BinaryArray, ArraySingleObject, ArraySinglePrimitive or ArraySingleString.
    RecordType record = RecordType::BinaryArray;
    BinaryArrayType shape = BinaryArrayType::Single;  // BinaryArray only
    std::vector<std::int32_t> lengths;                // one per rank
    std::vector<std::int32_t> lowerBounds;            // the *Offset shapes only
    MemberType elementType;       // Object, String or the primitive type for the ArraySingle* records
    std::vector<Value> elements;  // as written: a null run is one entry standing for several slots
};

struct StringObject {
    std::int32_t id = 0;
    std::string value;  // the UTF-8 bytes as written
};

struct Library {
    std::int32_t id = 0;
    std::string name;
    ObjectHandle before;  // the object record this library record is written in front of
};

struct Header {
    std::int32_t rootId = 1;
    std::int32_t headerId = -1;
    std::int32_t majorVersion = 1;
    std::int32_t minorVersion = 0;
};

struct Graph {
    Header header;
    std::vector<Library> libraries;
    std::vector<ClassLayout> layouts;
    std::vector<ClassObject> classes;
    std::vector<ArrayObject> arrays;
    std::vector<StringObject> strings;
    std::vector<ObjectHandle> topLevel;  // stream order of the records not written in place
    // Object id → record, filled by the reader (or by IndexIds for a graph built by hand).
    IdIndex ids;
    std::unordered_map<std::int32_t, std::uint32_t> libraryIds;  // library id → index into libraries

    std::uint32_t AddLayout(ClassLayout layout);
    ObjectHandle AddClass(ClassObject object);
    ObjectHandle AddArray(ArrayObject array);
    ObjectHandle AddString(StringObject string);

    std::int32_t IdOf(ObjectHandle handle) const;
    std::optional<ObjectHandle> Find(std::int32_t id) const;
    // Whether the record at `handle` exists and has this id.
    bool Holds(ObjectHandle handle, std::int32_t id) const;
    // The record a Reference or Nested value stands for; nothing for primitives, nulls and dangling ids.
    std::optional<ObjectHandle> Resolve(const Value& value) const;
    const Library* FindLibrary(std::int32_t id) const;
    // Rebuilds `ids` and `libraryIds`; false when two records or two libraries share an id.
    bool IndexIds();
};

// Number of array slots an element entry covers (a null run covers several).
inline std::int64_t SlotCount(const Value& value) {
    if (const auto* run = std::get_if<NullRun>(&value)) return run->count;
    return 1;
}

}  // namespace nrbf
