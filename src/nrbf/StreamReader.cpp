/*
 * Parses a stream of records into a Graph in one forward pass, then resolves the references over
 * the finished tables. Run takes the header and loops over the top-level records; ReadObject picks
 * a reader for each, and the class and array readers call ReadValue for their contents, which
 * comes back to ReadObject for records written in place. Objects are added to the graph's tables
 * and Claim registers their ids. A failure travels up as false with its message kept in
 * RecordInput, and Read hands out either the graph or an error.
 */
#include "nrbf/StreamReader.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "nrbf/RecordInput.h"

namespace nrbf {

namespace {

class Parser {
  public:
    Parser(std::span<const std::uint8_t> bytes, const ReadOptions& options) : in_(bytes), options_(options) {}

    bool Run();
    std::string TakeError() { return in_.TakeError(); }

    // Complete only once Run has returned true. After a failure it holds whatever was read up to
    // that point, so Read does not pass it on.
    Graph graph;

  private:
    bool ReadHeader();
    bool ReadLibrary();
    bool ReadObject(std::uint8_t tag, int depth, ObjectHandle& out);
    bool ReadClass(RecordType tag, int depth, ObjectHandle& out);
    bool ReadArray(RecordType tag, int depth, ObjectHandle& out);
    bool ReadStringObject(ObjectHandle& out);
    bool ReadValue(int depth, bool inArray, Value& out);
    bool Claim(std::int32_t id, ObjectHandle handle);
    bool CheckReferences();

    RecordInput in_;
    // Held by reference, so the options must outlive the parser; in Read they last for the whole
    // call.
    const ReadOptions& options_;
    std::vector<std::uint32_t> pendingLibraries_;  // read, waiting for the object they precede
};

// The records that carry an object id of their own. These may stand at the top level, and callers
// check this before they call ReadObject.
bool IsObjectRecord(std::uint8_t tag) {
    switch (static_cast<RecordType>(tag)) {
        case RecordType::ClassWithId:
        case RecordType::SystemClassWithMembers:
        case RecordType::ClassWithMembers:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes:
        case RecordType::BinaryObjectString:
        case RecordType::BinaryArray:
        case RecordType::ArraySinglePrimitive:
        case RecordType::ArraySingleObject:
        case RecordType::ArraySingleString:
            return true;
        default:
            return false;
    }
}

// Arrays are accepted at the top level but not in place of a value, so ReadValue has to tell them
// from the other object records.
bool IsArrayRecord(std::uint8_t tag) {
    const auto type = static_cast<RecordType>(tag);
    return type == RecordType::BinaryArray || type == RecordType::ArraySinglePrimitive ||
           type == RecordType::ArraySingleObject || type == RecordType::ArraySingleString;
}

bool Parser::Run() {
    if (!ReadHeader()) return false;
    // Most records take 10 bytes or more; the index grows if this guess is short.
    graph.ids.Reserve(in_.Remaining() / 16);
    for (;;) {
        std::uint8_t tag = 0;
        // Running out of bytes here is an error of its own: a stream is complete only when its end
        // record was read.
        if (!in_.TryU8(tag)) return in_.Fail("stream ends without an end record");
        if (tag == static_cast<std::uint8_t>(RecordType::MessageEnd)) break;
        if (tag == static_cast<std::uint8_t>(RecordType::BinaryLibrary)) {
            if (!ReadLibrary()) return false;
            continue;
        }
        if (!IsObjectRecord(tag)) {
            return in_.Fail("record type " + std::to_string(tag) +
                            " cannot stand at the top level of a stream");
        }
        ObjectHandle handle;
        if (!ReadObject(tag, 0, handle)) return false;
        graph.topLevel.push_back(handle);
    }
    // Libraries still waiting at the end have no object to be tied to.
    if (!pendingLibraries_.empty()) return in_.Fail("library record not followed by an object record");
    if (in_.Remaining() != 0) {
        return in_.Fail(std::to_string(in_.Remaining()) + " bytes follow the end record");
    }
    // This waits until all records are read, because a reference may name an object that comes
    // later in the stream.
    if (!CheckReferences()) return false;
    if (!graph.Find(graph.header.rootId)) {
        return in_.FailAfter("the header's root id " + std::to_string(graph.header.rootId) +
                             " names no record of the stream");
    }
    return true;
}

bool Parser::ReadHeader() {
    std::uint8_t tag = 0;
    if (!in_.TryU8(tag)) return in_.Fail("empty stream");
    if (tag != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader)) {
        return in_.Fail("stream does not start with a header record");
    }
    Header& h = graph.header;
    // The root id is only stored here. Its object has not been read yet, so Run looks it up at the
    // end.
    if (!in_.I32(h.rootId, "the header") || !in_.I32(h.headerId, "the header") ||
        !in_.I32(h.majorVersion, "the header") || !in_.I32(h.minorVersion, "the header")) {
        return false;
    }
    if (h.majorVersion != 1 || h.minorVersion != 0) {
        return in_.Fail("unsupported format version " + std::to_string(h.majorVersion) + "." +
                        std::to_string(h.minorVersion));
    }
    return true;
}

bool Parser::ReadLibrary() {
    Library library;
    if (!in_.I32(library.id, "a library record") || !in_.Text(library.name, "a library record")) return false;
    // Taken before the push, the size is the index the new library will get. A duplicate id fails
    // before the table is changed.
    const auto index = static_cast<std::uint32_t>(graph.libraries.size());
    if (!graph.libraryIds.emplace(library.id, index).second) {
        return in_.Fail("duplicate library id " + std::to_string(library.id));
    }
    graph.libraries.push_back(std::move(library));
    pendingLibraries_.push_back(index);
    return true;
}

// Registers an object that is already in its table. Class and array readers call this before they
// read their contents: nested records can then reuse the class of the object around them, and
// waiting libraries go to the outer object and not to the first one nested in it.
bool Parser::Claim(std::int32_t id, ObjectHandle handle) {
    if (id == 0) return in_.Fail("object id 0");
    if (!graph.ids.Insert(id, handle)) return in_.Fail("duplicate object id " + std::to_string(id));
    // Several libraries can wait at once. With two library records in front of a class, both get
    // that class's handle.
    for (std::uint32_t library : pendingLibraries_) graph.libraries[library].before = handle;
    pendingLibraries_.clear();
    return true;
}

bool Parser::ReadObject(std::uint8_t tag, int depth, ObjectHandle& out) {
    const auto type = static_cast<RecordType>(tag);
    if (type == RecordType::BinaryObjectString) return ReadStringObject(out);
    if (IsArrayRecord(tag)) return ReadArray(type, depth, out);
    // Whatever is neither a string nor an array is taken for a class, which holds because callers
    // let only object records through.
    return ReadClass(type, depth, out);
}

// Finds or builds the layout first, then registers the object, then reads one value per member
// type of the layout.
bool Parser::ReadClass(RecordType tag, int depth, ObjectHandle& out) {
    std::int32_t id = 0;
    if (!in_.I32(id, "a class record")) return false;
    std::uint32_t layoutIndex = 0;
    std::optional<std::int32_t> metadataId;
    if (tag == RecordType::ClassWithId) {
        std::int32_t meta = 0;
        if (!in_.I32(meta, "a class record")) return false;
        // The class must have been claimed already, either earlier in the stream or as an object
        // around this one.
        const std::optional<ObjectHandle> found = graph.ids.Find(meta);
        if (!found || found->kind != ObjectKind::Class) {
            return in_.Fail("ClassWithId reuses the class of id " + std::to_string(meta) +
                            ", which no earlier class record has");
        }
        // The found object may itself be a ClassWithId record, since each class entry stores its
        // layout index. If 3 reuses 2 and 2 reuses 1, one lookup of 2 gives object 3 the layout of
        // 1, while metadataId stays 2 as in the stream.
        layoutIndex = graph.classes[found->index].layout;
        metadataId = meta;
    } else {
        ClassLayout layout;
        std::int32_t count = 0;
        if (!in_.Text(layout.name, "a class record") || !in_.I32(count, "a class record")) return false;
        if (count < 0) return in_.Fail("negative member count in class '" + layout.name + "'");
        const auto memberCount = static_cast<std::size_t>(count);
        // Every name takes at least its length prefix, so more names than bytes left cannot be
        // read. The check comes before the resize so that a huge count allocates nothing.
        if (memberCount > in_.Remaining()) return in_.Ends("member names");
        layout.memberNames.resize(memberCount);
        for (std::string& name : layout.memberNames) {
            if (!in_.Text(name, "member names")) return false;
        }
        const bool withTypes =
            tag == RecordType::SystemClassWithMembersAndTypes || tag == RecordType::ClassWithMembersAndTypes;
        // The order of these reads is the order on the wire: names, then types, then the library
        // id.
        if (withTypes && !in_.MemberTypes(memberCount, graph, layout.memberTypes)) return false;
        std::string_view libraryName;
        if (tag == RecordType::ClassWithMembers || tag == RecordType::ClassWithMembersAndTypes) {
            std::int32_t library = 0;
            if (!in_.I32(library, "a class record")) return false;
            const Library* found = graph.FindLibrary(library);
            if (!found) {
                return in_.Fail("class '" + layout.name + "' names undefined library id " +
                                std::to_string(library));
            }
            layout.libraryId = library;
            // A view into the graph's library table. It stays valid up to the hook call below
            // because no library is added in between.
            libraryName = found->name;
        }
        if (!withTypes) {
            layout.typesInStream = false;
            // A class without members has no values to tell apart, so the hook is not asked.
            if (memberCount > 0) {
                std::optional<std::vector<MemberType>> types;
                if (options_.memberTypes)
                    types = options_.memberTypes(layout.name, libraryName, layout.memberNames);
                // A missing hook leaves types empty and fails just like a hook that returns
                // nothing. The count must match because the loop below reads one value for each
                // type.
                if (!types || types->size() != memberCount) {
                    return in_.Fail("record of class '" + layout.name +
                                    "' has no member types and none are known for it");
                }
                layout.memberTypes = std::move(*types);
            }
        }
        layoutIndex = graph.AddLayout(std::move(layout));
    }

    // The object goes in with no values. They are collected in a local vector and stored at the
    // end, because nested records may grow the class table while they are read.
    out = graph.AddClass({id, layoutIndex, metadataId, {}});
    if (!Claim(id, out)) return false;

    // Nested records grow the layout table, so look members up by index each time.
    const std::size_t count = graph.layouts[layoutIndex].memberTypes.size();
    std::vector<Value> values;
    // A ClassWithId record takes its count from an earlier layout and not from its own bytes, so a
    // tiny record could ask for a lot. Each value takes at least one byte, which makes the bytes
    // left a fair cap.
    values.reserve(std::min(count, in_.Remaining()));
    for (std::size_t i = 0; i < count; ++i) {
        const MemberType& type = graph.layouts[layoutIndex].memberTypes[i];
        const BinaryType kind = type.type;
        const PrimitiveType primitive = type.primitive;
        // Primitive members are bare bytes without a record tag, and only the layout says how many
        // to read. Other members start with a tag, which ReadValue looks at.
        if (kind == BinaryType::Primitive) {
            Primitive value;
            if (!in_.Raw(primitive, value)) return false;
            values.emplace_back(value);
        } else {
            Value value;
            if (!ReadValue(depth, false, value)) return false;
            values.push_back(value);
        }
    }
    // Looked up by index again, since the table may have moved during the nested reads.
    graph.classes[out.index].values = std::move(values);
    return true;
}

bool Parser::ReadStringObject(ObjectHandle& out) {
    StringObject string;
    if (!in_.I32(string.id, "a string record") || !in_.Text(string.value, "a string record")) return false;
    // Copied out because the next line moves the string away.
    const std::int32_t id = string.id;
    out = graph.AddString(std::move(string));
    return Claim(id, out);
}

// Brings both header forms, the general BinaryArray and the short single ones, into the same
// fields, so that counting and reading the elements is shared below.
bool Parser::ReadArray(RecordType tag, int depth, ObjectHandle& out) {
    ArrayObject array;
    array.record = tag;
    if (!in_.I32(array.id, "an array record")) return false;
    if (tag == RecordType::BinaryArray) {
        std::uint8_t shape = 0;
        std::int32_t rank = 0;
        if (!in_.U8(shape, "an array record") || !in_.I32(rank, "an array record")) return false;
        if (shape > static_cast<std::uint8_t>(BinaryArrayType::RectangularOffset)) {
            return in_.Fail("unknown array shape " + std::to_string(shape));
        }
        array.shape = static_cast<BinaryArrayType>(shape);
        const bool rectangular =
            array.shape == BinaryArrayType::Rectangular || array.shape == BinaryArrayType::RectangularOffset;
        // Only the rectangular shapes may have more than one dimension; a jagged array of rank 2,
        // for instance, is refused.
        if (rank < 1 || (!rectangular && rank != 1)) {
            return in_.Fail("array of rank " + std::to_string(rank) + " for its shape");
        }
        const auto rankCount = static_cast<std::size_t>(rank);
        // Each length takes 4 bytes. With 10 bytes left at most 2 lengths fit, so a rank of 3
        // fails before anything is resized.
        if (rankCount > in_.Remaining() / 4) return in_.Ends("array lengths");
        array.lengths.resize(rankCount);
        for (std::int32_t& length : array.lengths) {
            if (!in_.I32(length, "array lengths")) return false;
            if (length < 0) return in_.Fail("negative array length " + std::to_string(length));
        }
        // Lower bounds are stored but have no part in the element count, which comes from the
        // lengths alone.
        const bool offset = array.shape == BinaryArrayType::SingleOffset ||
                            array.shape == BinaryArrayType::JaggedOffset ||
                            array.shape == BinaryArrayType::RectangularOffset;
        if (offset) {
            if (rankCount > in_.Remaining() / 4) return in_.Ends("array lower bounds");
            array.lowerBounds.resize(rankCount);
            for (std::int32_t& bound : array.lowerBounds) {
                if (!in_.I32(bound, "array lower bounds")) return false;
            }
        }
        std::uint8_t elementTag = 0;
        if (!in_.U8(elementTag, "an array record")) return false;
        if (elementTag > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) {
            return in_.Fail("unknown binary type " + std::to_string(elementTag));
        }
        array.elementType.type = static_cast<BinaryType>(elementTag);
        if (!in_.AdditionalInfo(graph, array.elementType)) return false;
    } else {
        std::int32_t length = 0;
        if (!in_.I32(length, "an array record")) return false;
        if (length < 0) return in_.Fail("negative array length " + std::to_string(length));
        array.lengths.push_back(length);
        if (tag == RecordType::ArraySinglePrimitive) {
            std::uint8_t elementTag = 0;
            PrimitiveType primitive = PrimitiveType::None;
            if (!in_.U8(elementTag, "an array record") || !in_.ValueType(elementTag, primitive)) return false;
            array.elementType = MemberType::Of(primitive);
        } else {
            array.elementType = MemberType::Simple(tag == RecordType::ArraySingleString ? BinaryType::String
                                                                                        : BinaryType::Object);
        }
    }

    // Checking after each factor keeps the product within 64 bits, as both factors are below 2^31.
    // Lengths 3 and 4 give 12 slots; 65536 by 65536 gives 4294967296 and is refused.
    std::int64_t total = 1;
    for (std::int32_t length : array.lengths) {
        total *= length;
        if (total > std::numeric_limits<std::int32_t>::max()) return in_.Fail("array has too many elements");
    }

    // These are copied because the array is moved into the graph before its elements are read.
    const std::int32_t id = array.id;
    const BinaryType elementKind = array.elementType.type;
    const PrimitiveType primitive = array.elementType.primitive;
    out = graph.AddArray(std::move(array));
    if (!Claim(id, out)) return false;

    std::vector<Value> elements;
    const auto slots = static_cast<std::size_t>(total);
    if (elementKind == BinaryType::Primitive) {
        // Dividing the bytes left avoids a product that could overflow. For Int32 with 10 bytes
        // left, 10 / 4 is 2, so an array of 3 is refused before the reserve.
        if (slots > in_.Remaining() / MinimumSize(primitive)) {
            return in_.Fail("array of " + std::to_string(slots) + " " + PrimitiveTypeName(primitive) +
                            " values does not fit in the " + std::to_string(in_.Remaining()) + " bytes left");
        }
        elements.reserve(slots);
        for (std::size_t i = 0; i < slots; ++i) {
            Primitive value;
            if (!in_.Raw(primitive, value)) return false;
            elements.emplace_back(value);
        }
    } else {
        // A null run covers many slots in a few bytes, so only reserve what the input could hold.
        elements.reserve(std::min(slots, in_.Remaining()));
        // Counts slots and not entries: a null run is stored as one entry, so elements may be
        // shorter than the array. With 10 slots and 4 filled, a run of 6 completes the array and a
        // run of 7 fails.
        std::int64_t filled = 0;
        while (filled < total) {
            Value value;
            if (!ReadValue(depth, true, value)) return false;
            const std::int64_t covered = SlotCount(value);
            if (covered > total - filled) return in_.Fail("null run reaches past the end of the array");
            // Strings in place, nulls and references pass. A reference cannot be judged here
            // because its object may not have been read yet.
            if (elementKind == BinaryType::String) {
                const auto* nested = std::get_if<Nested>(&value);
                if (std::holds_alternative<Typed>(value) ||
                    (nested && nested->object.kind != ObjectKind::String)) {
                    return in_.Fail("string array holds something other than a string");
                }
            }
            // A run of 0 fills no slot and is not kept. The loop still moves on, because reading
            // it used up input.
            if (const auto* run = std::get_if<NullRun>(&value); run && run->count == 0) continue;
            elements.push_back(value);
            filled += covered;
        }
    }
    graph.arrays[out.index].elements = std::move(elements);
    return true;
}

// Reads one value that starts with a record tag. It loops because library records may stand in
// front of a nested object.
bool Parser::ReadValue(int depth, bool inArray, Value& out) {
    for (;;) {
        std::uint8_t tag = 0;
        if (!in_.U8(tag, "a member value")) return false;
        const auto type = static_cast<RecordType>(tag);
        if (type == RecordType::BinaryLibrary) {
            if (!ReadLibrary()) return false;
            continue;
        }
        if (type == RecordType::BinaryObjectString || (IsObjectRecord(tag) && !IsArrayRecord(tag))) {
            // Strings are exempt since they hold no values and so end the recursion. Top-level
            // objects have depth 0, so with a limit of 16 a class at depth 16 is read and one at
            // depth 17 is refused.
            if (type != RecordType::BinaryObjectString && depth + 1 > options_.maxNesting) {
                return in_.Fail("records nested in place deeper than " + std::to_string(options_.maxNesting));
            }
            ObjectHandle handle;
            if (!ReadObject(tag, depth + 1, handle)) return false;
            out = Nested{handle};
            return true;
        }
        // Past this point the value is not an object record read in place, so a library read just
        // before it has nothing to belong to.
        if (!pendingLibraries_.empty()) return in_.Fail("library record not followed by an object record");
        switch (type) {
            case RecordType::MemberPrimitiveTyped: {
                std::uint8_t primitiveTag = 0;
                PrimitiveType primitive = PrimitiveType::None;
                Primitive value;
                if (!in_.U8(primitiveTag, "a typed primitive") || !in_.ValueType(primitiveTag, primitive) ||
                    !in_.Raw(primitive, value)) {
                    return false;
                }
                out = Typed{value};
                return true;
            }
            case RecordType::MemberReference: {
                Reference ref;
                if (!in_.I32(ref.id, "a member reference")) return false;
                out = ref;
                return true;
            }
            case RecordType::ObjectNull:
                out = Null{};
                return true;
            case RecordType::ObjectNullMultiple256: {
                std::uint8_t count = 0;
                // Outside an array each value stands for exactly one member, and a run would break
                // that pairing of values and member types.
                if (!inArray) return in_.Fail("null run outside an array");
                if (!in_.U8(count, "a null run")) return false;
                out = NullRun{count, true};  // a count of 0 is valid and stands for no slot
                return true;
            }
            case RecordType::ObjectNullMultiple: {
                std::int32_t count = 0;
                if (!inArray) return in_.Fail("null run outside an array");
                if (!in_.I32(count, "a null run")) return false;
                // A negative count would make the filled slots in ReadArray run backwards.
                if (count <= 0) return in_.Fail("null run of length " + std::to_string(count));
                out = NullRun{count, false};
                return true;
            }
            default:
                // Gets a message of its own because the record type is known and only its place is
                // wrong; values point to arrays by reference.
                if (IsArrayRecord(tag)) return in_.Fail("array record written in place of a value");
                return in_.Fail("record type " + std::to_string(tag) + " where a value is expected");
        }
    }
}

bool Parser::CheckReferences() {
    // Also notes where each reference points, so later lookups need no search.
    auto check = [&](std::vector<Value>& values) {
        for (Value& value : values) {
            auto* ref = std::get_if<Reference>(&value);
            if (!ref) continue;
            const std::optional<ObjectHandle> target = graph.ids.Find(ref->id);
            if (!target) return in_.FailAfter("reference to undefined object id " + std::to_string(ref->id));
            // The target is an index and not a pointer, so it stays right when the graph is moved
            // out of the parser.
            ref->target = *target;
        }
        return true;
    };
    for (ClassObject& object : graph.classes) {
        if (!check(object.values)) return false;
    }
    for (ArrayObject& array : graph.arrays) {
        if (!check(array.elements)) return false;
    }
    return true;
}

}  // namespace

ReadResult Read(std::span<const std::uint8_t> bytes, const ReadOptions& options) {
    ReadResult result;
    // Covers what the parser does not report by itself, such as a failed allocation or a standard
    // exception thrown by the member type hook.
    try {
        Parser parser(bytes, options);
        if (parser.Run()) {
            result.graph = std::move(parser.graph);
        } else {
            result.error = parser.TakeError();
        }
    } catch (const std::exception& e) {
        // Keeps the result to one or the other: where there is an error there is no graph.
        result.graph.reset();
        result.error = std::string("reading failed: ") + e.what();
    }
    return result;
}

}  // namespace nrbf
