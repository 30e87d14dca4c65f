/*
 * Writes a Graph back out as the bytes of one NRBF stream, or reports why it cannot. Write builds
 * an Emitter, whose Run emits the header, then the top-level objects in order, then the end
 * record. Object picks the class, array or string form, and the first two pass their contents to
 * the Emitter's own Write, which calls Object again for a record nested in place. Record types,
 * ids and null runs come out as the graph states them, so the order and form of the records are
 * the graph's to decide.
 */
#include "nrbf/StreamWriter.h"

#include <exception>
#include <functional>
#include <limits>
#include <unordered_map>

#include "nrbf/ByteWriter.h"

namespace nrbf {

namespace {

std::uint8_t Tag(RecordType type) {
    return static_cast<std::uint8_t>(type);
}

struct HandleHash {
    // Puts the kind above the low 32 bits and the index into them, so equal indices of different
    // kinds give different keys: kind value 1 with index 5 becomes 4294967301.
    std::size_t operator()(ObjectHandle h) const {
        return std::hash<std::uint64_t>{}((static_cast<std::uint64_t>(h.kind) << 32) | h.index);
    }
};

// Keeps a reference to the graph, which must outlive it. Run goes first and once; Take is for the
// bytes of a run that returned true, as a failed one leaves a partial stream behind.
class Emitter {
  public:
    Emitter(const Graph& graph, int maxNesting) : graph_(graph), maxNesting_(maxNesting) {
        // Groups the libraries by the object they precede. Going through them by index keeps
        // several libraries in front of one object in their order in the graph.
        for (std::uint32_t i = 0; i < graph.libraries.size(); ++i) {
            librariesBefore_[graph.libraries[i].before].push_back(i);
        }
    }

    bool Run() {
        // A rough size, to spare most of the regrowth: a few bytes per value plus record headers.
        std::size_t estimate = 64;
        for (const ClassObject& object : graph_.classes) estimate += 10 + 5 * object.values.size();
        for (const ArrayObject& array : graph_.arrays) estimate += 20 + 5 * array.elements.size();
        out_.Reserve(estimate);
        const Header& h = graph_.header;
        out_.U8(Tag(RecordType::SerializedStreamHeader));
        out_.I32(h.rootId);
        out_.I32(h.headerId);
        out_.I32(h.majorVersion);
        out_.I32(h.minorVersion);
        // Only top-level objects are listed here; the others are reached through the Nested values
        // that hold them. An object in neither place is not written, even if a reference names it.
        for (ObjectHandle handle : graph_.topLevel) {
            if (!Object(handle, 0)) return false;
        }
        out_.U8(Tag(RecordType::MessageEnd));
        return true;
    }

    std::vector<std::uint8_t> Take() { return out_.Take(); }
    std::string error;

  private:
    bool Fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }

    bool Text(std::string_view text) {
        return out_.String(text) || Fail("string too long for its length prefix");
    }

    bool Raw(const Primitive& value) {
        if (value.type == PrimitiveType::Char) {
            // A Char must be one UTF-16 code unit that can stand alone. Values above 0xFFFF would
            // need two units, and 0xD800 to 0xDFFF are surrogate halves, which have no valid UTF-8
            // form.
            if (value.bits > 0xFFFF || (value.bits >= 0xD800 && value.bits <= 0xDFFF)) {
                return Fail("Char value is not a single UTF-16 code unit");
            }
            out_.Utf8Char(static_cast<std::uint32_t>(value.bits));
            return true;
        }
        // FixedSize is asked only about types that pass this test, and a type without a plain
        // value is reported by name.
        if (!IsValueType(value.type)) {
            return Fail(std::string("cannot write a value of primitive type ") +
                        PrimitiveTypeName(value.type));
        }
        out_.Bits(FixedSize(value.type), value.bits);
        return true;
    }

    // Must stay in step with ReadAdditionalInfo in the reader: the same kinds carry the same
    // fields in the same order, or everything after them is misread.
    bool AdditionalInfo(const MemberType& type) {
        switch (type.type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                out_.U8(static_cast<std::uint8_t>(type.primitive));
                return true;
            case BinaryType::SystemClass:
                return Text(type.className);
            case BinaryType::Class:
                if (!Text(type.className)) return false;
                out_.I32(type.libraryId);
                return true;
            default:
                return true;
        }
    }

    bool Object(ObjectHandle handle, int depth) {
        // With maxNesting 2, depths 0, 1 and 2 pass and 3 fails. This also ends the recursion for
        // a graph in which an object is nested inside itself.
        if (depth > maxNesting_)
            return Fail("records nested in place deeper than " + std::to_string(maxNesting_));
        const auto libraries = librariesBefore_.find(handle);
        if (libraries != librariesBefore_.end()) {
            for (std::uint32_t index : libraries->second) {
                out_.U8(Tag(RecordType::BinaryLibrary));
                out_.I32(graph_.libraries[index].id);
                if (!Text(graph_.libraries[index].name)) return false;
            }
        }
        switch (handle.kind) {
            case ObjectKind::Class:
                // Handles are checked because a graph may also be built or changed by hand. The
                // same goes for the layout index in Class.
                if (handle.index >= graph_.classes.size()) return Fail("class handle out of range");
                return Class(graph_.classes[handle.index], depth);
            case ObjectKind::Array:
                if (handle.index >= graph_.arrays.size()) return Fail("array handle out of range");
                return Array(graph_.arrays[handle.index], depth);
            case ObjectKind::String:
                if (handle.index >= graph_.strings.size()) return Fail("string handle out of range");
                out_.U8(Tag(RecordType::BinaryObjectString));
                out_.I32(graph_.strings[handle.index].id);
                return Text(graph_.strings[handle.index].value);
        }
        return Fail("bad object handle");
    }

    bool Class(const ClassObject& object, int depth) {
        if (object.layout >= graph_.layouts.size()) return Fail("class layout index out of range");
        const ClassLayout& layout = graph_.layouts[object.layout];
        // The short form leaves out name, members and types, and a reader takes them from the
        // object with that id. That object therefore has to come earlier in the graph's order.
        if (object.metadataId) {
            out_.U8(Tag(RecordType::ClassWithId));
            out_.I32(object.id);
            out_.I32(*object.metadataId);
        } else {
            // Two facts pick one of four record types: whether a library is set and whether the
            // types go into the stream. A library without types in the stream gives
            // ClassWithMembers; no library but types gives SystemClassWithMembersAndTypes.
            const bool system = !layout.libraryId.has_value();
            RecordType type = RecordType::ClassWithMembersAndTypes;
            if (system) {
                type = layout.typesInStream ? RecordType::SystemClassWithMembersAndTypes
                                            : RecordType::SystemClassWithMembers;
            } else if (!layout.typesInStream) {
                type = RecordType::ClassWithMembers;
            }
            if (layout.memberNames.size() >
                static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
                return Fail("too many members");
            }
            out_.U8(Tag(type));
            out_.I32(object.id);
            if (!Text(layout.name)) return false;
            out_.I32(static_cast<std::int32_t>(layout.memberNames.size()));
            for (const std::string& name : layout.memberNames) {
                if (!Text(name)) return false;
            }
            if (layout.typesInStream) {
                // The record holds one count, taken from the names, and a reader expects that many
                // types. A mismatch would shift every byte that follows.
                if (layout.memberTypes.size() != layout.memberNames.size()) {
                    return Fail("class '" + layout.name + "' has member types for a different member count");
                }
                // All tags go out before any additional information, which is the order
                // ReadMemberTypes expects, so the two loops cannot be merged.
                for (const MemberType& memberType : layout.memberTypes) {
                    out_.U8(static_cast<std::uint8_t>(memberType.type));
                }
                for (const MemberType& memberType : layout.memberTypes) {
                    if (!AdditionalInfo(memberType)) return false;
                }
            }
            if (!system) out_.I32(*layout.libraryId);
        }
        for (const Value& value : object.values) {
            if (!Write(value, depth)) return false;
        }
        return true;
    }

    bool Array(const ArrayObject& array, int depth) {
        if (array.lengths.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
            return Fail("array rank too large");
        }
        out_.U8(Tag(array.record));
        out_.I32(array.id);
        switch (array.record) {
            case RecordType::BinaryArray:
                out_.U8(static_cast<std::uint8_t>(array.shape));
                out_.I32(static_cast<std::int32_t>(array.lengths.size()));
                for (std::int32_t length : array.lengths) out_.I32(length);
                // The number of bounds is not written, since a reader infers it from shape and
                // rank. The list must be empty for shapes without offsets and hold one bound per
                // dimension for the others.
                for (std::int32_t bound : array.lowerBounds) out_.I32(bound);
                out_.U8(static_cast<std::uint8_t>(array.elementType.type));
                if (!AdditionalInfo(array.elementType)) return false;
                break;
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString:
                // These records have no field for the rank, so a second length could not be
                // expressed.
                if (array.lengths.size() != 1) return Fail("single-dimension array record needs one length");
                out_.I32(array.lengths[0]);
                if (array.record == RecordType::ArraySinglePrimitive) {
                    out_.U8(static_cast<std::uint8_t>(array.elementType.primitive));
                }
                break;
            default:
                return Fail("record type " + std::to_string(Tag(array.record)) + " is not an array record");
        }
        for (const Value& value : array.elements) {
            if (!Write(value, depth)) return false;
        }
        return true;
    }

    // Emits one member or element. A plain Primitive goes out without a tag, so it belongs only
    // where the layout or element type already tells a reader what it is; a Typed value carries
    // its own type byte.
    bool Write(const Value& value, int depth) {
        if (const auto* raw = std::get_if<Primitive>(&value)) return Raw(*raw);
        if (const auto* typed = std::get_if<Typed>(&value)) {
            out_.U8(Tag(RecordType::MemberPrimitiveTyped));
            out_.U8(static_cast<std::uint8_t>(typed->value.type));
            return Raw(typed->value);
        }
        if (std::holds_alternative<Null>(value)) {
            out_.U8(Tag(RecordType::ObjectNull));
            return true;
        }
        if (const auto* run = std::get_if<NullRun>(&value)) {
            if (run->small) {
                // The short form has a single byte for its count, so 255 is the highest; 256 would
                // be cut to 0 by the cast.
                if (run->count < 0 || run->count > 255)
                    return Fail("null run does not fit ObjectNullMultiple256");
                out_.U8(Tag(RecordType::ObjectNullMultiple256));
                out_.U8(static_cast<std::uint8_t>(run->count));
            } else {
                out_.U8(Tag(RecordType::ObjectNullMultiple));
                out_.I32(run->count);
            }
            return true;
        }
        if (const auto* ref = std::get_if<Reference>(&value)) {
            out_.U8(Tag(RecordType::MemberReference));
            // Writes the id and not the resolved target, so a graph can be written without its
            // references being resolved.
            out_.I32(ref->id);
            return true;
        }
        return Object(std::get<Nested>(value).object, depth + 1);
    }

    const Graph& graph_;
    const int maxNesting_;
    ByteWriter out_;
    std::unordered_map<ObjectHandle, std::vector<std::uint32_t>, HandleHash> librariesBefore_;
};

}  // namespace

// The bytes are handed over only after a complete run; a failure or a std::exception leaves them
// unset and fills in the error instead.
WriteResult Write(const Graph& graph, int maxNesting) {
    WriteResult result;
    try {
        Emitter emitter(graph, maxNesting);
        if (emitter.Run()) {
            result.bytes = emitter.Take();
        } else {
            result.error = std::move(emitter.error);
        }
    } catch (const std::exception& e) {
        result.error = std::string("writing failed: ") + e.what();
    }
    return result;
}

}  // namespace nrbf
