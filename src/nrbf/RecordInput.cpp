/*
 * Turns the type tags of a stream into checked member type descriptions. MemberTypes reads a whole
 * block of tags and calls AdditionalInfo for each, which goes through ValueType where a primitive
 * type follows. A failure is recorded through Fail or Ends and comes back as false.
 */
#include "nrbf/RecordInput.h"

namespace nrbf {

namespace {

bool IsValidPrimitiveTag(std::uint8_t tag) {
    return tag >= 1 && tag <= 18 && tag != 4;
}

}  // namespace

bool RecordInput::ValueType(std::uint8_t tag, PrimitiveType& out) {
    // The range is checked on the raw byte, so an unknown tag never becomes a PrimitiveType.
    if (!IsValidPrimitiveTag(tag)) return Fail("unknown primitive type " + std::to_string(tag));
    out = static_cast<PrimitiveType>(tag);
    if (!IsValueType(out)) {
        return Fail(std::string("primitive type ") + PrimitiveTypeName(out) + " is not supported here");
    }
    return true;
}

bool RecordInput::AdditionalInfo(const Graph& graph, MemberType& type) {
    switch (type.type) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: {
            std::uint8_t tag = 0;
            return U8(tag, "member type information") && ValueType(tag, type.primitive);
        }
        case BinaryType::SystemClass:
            return Text(type.className, "member type information");
        case BinaryType::Class:
            if (!Text(type.className, "member type information") ||
                !I32(type.libraryId, "member type information")) {
                return false;
            }
            // Only libraries read so far are found, so a library record must come before the type
            // that names it.
            if (!graph.FindLibrary(type.libraryId)) {
                return Fail("type '" + type.className + "' names undefined library id " +
                            std::to_string(type.libraryId));
            }
            return true;
        default:
            return true;
    }
}

bool RecordInput::MemberTypes(std::size_t count, const Graph& graph, std::vector<MemberType>& out) {
    // Each tag takes one byte, so a count above the bytes left cannot be met and must not size the
    // vector.
    if (count > in_.Remaining()) return Ends("member type information");
    out.resize(count);
    for (MemberType& type : out) {
        std::uint8_t tag = 0;
        if (!U8(tag, "member type information")) return false;
        if (tag > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) {
            return Fail("unknown binary type " + std::to_string(tag));
        }
        type.type = static_cast<BinaryType>(tag);
    }
    // All tags come first on the wire and their additional information follows in the same order,
    // hence the second pass.
    for (MemberType& type : out) {
        if (!AdditionalInfo(graph, type)) return false;
    }
    return true;
}

}  // namespace nrbf
