/*
 * Translates between the class names found in an NRBF stream and the Kind values the save code
 * works with. For reading, ClassKind recognises a class by name and library, and KnownMemberTypes
 * supplies member types a record left out. For writing, WriteClassRecord puts out a class
 * description with the types TypeOf chooses. Both directions use the same member tables, so a
 * change to a table alters what is read as well as what is written.
 */
#include "economy/SaveClasses.h"

namespace save_codec::classes {

using nrbf::MemberType;
using nrbf::PrimitiveType;

// The spelling used for writing. ListKind takes such a name apart again, but accepts other
// assembly versions too.
std::string ListName(std::string_view element) {
    std::string name(kListPrefix);
    name.append(element).append(", ").append(kLibrary).append(kListSuffix);
    return name;
}

namespace {
// KnownClassOf indexes this by the number of the Kind, so the rows must stay in the order of the
// enumerators. The two lists have no name here because ListKind recognises them by their generic
// name.
const std::array<KnownClass, 8> kClasses = {{
    {Kind::Save, "SaveObject", kSaveMembers},
    {Kind::Level, "LevelData", kLevelMembers},
    {Kind::Miner, "MinerData", kMinerMembers},
    {Kind::Cell, "MineCellData", kPieceMembers},
    {Kind::Resource, "MineResourceData", kPieceMembers},
    {Kind::PoolTag, "PoolTag", kPoolTagMembers},
    {Kind::CellList, "", kCellListMembers},
    {Kind::ResourceList, "", kResourceListMembers},
}};
}  // namespace

// Takes only kinds that have a row: arrays and Unknown have none and would index past the end.
const KnownClass& KnownClassOf(Kind kind) {
    return kClasses[static_cast<std::size_t>(kind)];
}

// Short readable names. Those of the lists are not the names in the stream, which ListName builds.
const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Save:
            return "SaveObject";
        case Kind::Level:
            return "LevelData";
        case Kind::Miner:
            return "MinerData";
        case Kind::Cell:
            return "MineCellData";
        case Kind::Resource:
            return "MineResourceData";
        case Kind::PoolTag:
            return "PoolTag";
        case Kind::CellList:
            return "List<MineCellData>";
        case Kind::ResourceList:
            return "List<MineResourceData>";
        case Kind::LevelArray:
            return "LevelData[]";
        case Kind::MinerArray:
            return "MinerData[]";
        case Kind::CellArray:
            return "MineCellData[]";
        case Kind::ResourceArray:
            return "MineResourceData[]";
        case Kind::AnyArray:
            return "object[]";
        case Kind::Unknown:
            return "unknown";
    }
    // Reached by a value that no case names. Without a default in the switch, compilers can warn
    // about an enumerator left out.
    return "unknown";
}

namespace {
std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// "Name, Version=..., Culture=..." → "Name"; a bare name is its own simple name.
std::string_view SimpleAssemblyName(std::string_view full) {
    // Without a comma find gives npos, and substr then takes the whole text.
    return Trim(full.substr(0, full.find(',')));
}

}  // namespace

// Version, culture and key are ignored, so a save naming another version of the assembly is still
// recognised.
bool IsGameLibrary(std::string_view name) {
    return SimpleAssemblyName(name) == kGameAssembly;
}
// The core library goes by the first name in .NET Framework and by the second in modern .NET.
bool IsCoreLibrary(std::string_view name) {
    const std::string_view simple = SimpleAssemblyName(name);
    return simple == "mscorlib" || simple == "System.Private.CoreLib";
}

// The generic list over one of our classes, with the argument's assembly named in any version.
Kind ListKind(std::string_view name) {
    if (!name.starts_with(kListPrefix) || !name.ends_with(kListSuffix)) return Kind::Unknown;
    // What is left between prefix and suffix is the element class with its assembly, such as
    // "MineCellData, Name, Version=...".
    const std::string_view argument =
        name.substr(kListPrefix.size(), name.size() - kListPrefix.size() - kListSuffix.size());
    // The first comma ends the class name; later ones belong to the assembly's own description. An
    // argument with no comma names no assembly and is refused.
    const std::size_t comma = argument.find(',');
    if (comma == std::string_view::npos || !IsGameLibrary(argument.substr(comma + 1))) return Kind::Unknown;
    const std::string_view element = Trim(argument.substr(0, comma));
    if (element == "MineCellData") return Kind::CellList;
    if (element == "MineResourceData") return Kind::ResourceList;
    return Kind::Unknown;
}

// `library` is null for a system class.
Kind ClassKind(std::string_view name, const std::string* library) {
    // The library decides which names are possible: our classes count only from the game's
    // assembly, and lists only from the system. The same name from elsewhere is Unknown.
    if (library && IsGameLibrary(*library)) {
        for (const KnownClass& known : kClasses) {
            if (!known.name.empty() && known.name == name) return known.kind;
        }
        return Kind::Unknown;
    }
    if (!library || IsCoreLibrary(*library)) return ListKind(name);
    return Kind::Unknown;
}

// Goes by the class name alone, so checking the library is up to the caller.
Kind ElementArrayKind(std::string_view elementClass) {
    if (elementClass == "LevelData") return Kind::LevelArray;
    if (elementClass == "MinerData") return Kind::MinerArray;
    if (elementClass == "MineCellData") return Kind::CellArray;
    if (elementClass == "MineResourceData") return Kind::ResourceArray;
    return Kind::Unknown;
}

// The reverse of ElementArrayKind. An object array has no single element kind, so it gives Unknown
// like anything that is not an array.
Kind ElementKindOf(Kind arrayKind) {
    switch (arrayKind) {
        case Kind::LevelArray:
            return Kind::Level;
        case Kind::MinerArray:
            return Kind::Miner;
        case Kind::CellArray:
            return Kind::Cell;
        case Kind::ResourceArray:
            return Kind::Resource;
        default:
            return Kind::Unknown;
    }
}

bool IsList(Kind kind) {
    return kind == Kind::CellList || kind == Kind::ResourceList;
}

// The member type the reference serializer writes for a member, with library `library` for game types.
MemberType TypeOf(const KnownMember& member, std::int32_t library) {
    switch (member.shape) {
        case Shape::Int32:
            return MemberType::Of(PrimitiveType::Int32);
        case Shape::Single:
            return MemberType::Of(PrimitiveType::Single);
        case Shape::Record:
            break;
    }
    // A list is a system class, so it carries no library id; the game's assembly is named inside
    // the generic argument instead.
    if (member.target == Kind::CellList) return MemberType::SystemClass(ListName("MineCellData"));
    if (member.target == Kind::ResourceList) return MemberType::SystemClass(ListName("MineResourceData"));
    return MemberType::Class(std::string(member.typeName), library);
}

// Writes the description only; the member values have to follow it. `members` may hold at most
// kMaxMembers entries, the size of the array used below.
void WriteClassRecord(nrbf::ByteWriter& out, std::int32_t id, std::string_view name, bool system,
                      std::span<const KnownMember> members, std::int32_t library) {
    using nrbf::BinaryType;
    using nrbf::RecordType;
    out.U8(static_cast<std::uint8_t>(system ? RecordType::SystemClassWithMembersAndTypes
                                            : RecordType::ClassWithMembersAndTypes));
    out.I32(id);
    out.String(name);
    out.I32(static_cast<std::int32_t>(members.size()));
    for (const KnownMember& member : members) out.String(member.name);
    std::array<MemberType, kMaxMembers> types;
    // The format wants the type bytes of all members together before any details, hence two
    // passes. For an int and a list: two type bytes, then the int's primitive code, then the
    // list's class name.
    for (std::size_t k = 0; k < members.size(); ++k) {
        types[k] = TypeOf(members[k], library);
        out.U8(static_cast<std::uint8_t>(types[k].type));
    }
    for (std::size_t k = 0; k < members.size(); ++k) {
        const MemberType& type = types[k];
        switch (type.type) {
            case BinaryType::Primitive:
                out.U8(static_cast<std::uint8_t>(type.primitive));
                break;
            case BinaryType::SystemClass:
                out.String(type.className);
                break;
            case BinaryType::Class:
                out.String(type.className);
                out.I32(type.libraryId);
                break;
            default:
                break;
        }
    }
    // System class records have no library field; writing one would shift everything a reader
    // takes after it.
    if (!system) out.I32(library);
}

// Member types for class records that leave them out (record types 2 and 3): the ones our classes declare.
std::optional<std::vector<MemberType>> KnownMemberTypes(std::string_view className,
                                                        std::string_view libraryName,
                                                        const std::vector<std::string>& memberNames) {
    // An empty name stands for a system class here, while ClassKind expects null for that.
    const std::string library(libraryName);
    const Kind kind = ClassKind(className, libraryName.empty() ? nullptr : &library);
    if (kind == Kind::Unknown) return std::nullopt;
    std::vector<MemberType> types;
    types.reserve(memberNames.size());
    // The result follows the order of the names in the record, not of our table, because the
    // values come in that order. One unknown name fails the whole class: without its type the
    // reader cannot tell how its value is laid out.
    for (const std::string& name : memberNames) {
        const KnownMember* found = nullptr;
        for (const KnownMember& member : KnownClassOf(kind).members) {
            if (member.name == name) found = &member;
        }
        if (!found) return std::nullopt;
        // The 0 only fills the library id, as the caller gives a library name and no id. Do not
        // use the id in these types to look up a library.
        types.push_back(TypeOf(*found, 0));
    }
    return types;
}

}  // namespace save_codec::classes
