#pragma once

// The classes a save file may hold, as the reference serializer names and lays them out: shared by the
// save codec's decoder and encoder.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nrbf/ByteWriter.h"
#include "nrbf/Graph.h"

namespace save_codec::classes {

// The texts the reference serializer writes for our classes (the game scripts' assembly, never versioned).
inline constexpr std::string_view kLibrary =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr std::string_view kGameAssembly = "Assembly-CSharp";
inline constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1[[";
inline constexpr std::string_view kListSuffix = "]]";

// ---------------------------------------------------------------------------------------------------------
// The classes a save may contain and the members each must have.

enum class Kind : std::uint8_t {
    Save,
    Level,
    Miner,
    Cell,
    Resource,
    PoolTag,
    CellList,
    ResourceList,
    LevelArray,
    MinerArray,
    CellArray,
    ResourceArray,
    AnyArray,  // object[]: what it holds is checked where it is used
    Unknown,
};

enum class Shape : std::uint8_t { Int32, Single, Record };

struct KnownMember {
    std::string_view name;
    Shape shape = Shape::Int32;
    Kind target = Kind::Unknown;  // Record: the kind the member refers to
    std::string_view typeName;    // Record of a game class or array: the type name in member type information
};

struct KnownClass {
    Kind kind;
    std::string_view name;
    std::span<const KnownMember> members;
};

constexpr KnownMember I32(std::string_view name) {
    return {name, Shape::Int32, Kind::Unknown, {}};
}
constexpr KnownMember F32(std::string_view name) {
    return {name, Shape::Single, Kind::Unknown, {}};
}
constexpr KnownMember Rec(std::string_view name, Kind target, std::string_view typeName = {}) {
    return {name, Shape::Record, target, typeName};
}

inline constexpr std::array kSaveMembers = {I32("Money"), I32("Level"),
                                            Rec("levels", Kind::LevelArray, "LevelData[]")};
inline constexpr std::array kLevelMembers = {
    I32("mergeLevel"),
    I32("incomeLevel"),
    I32("addMinerLevel"),
    I32("trolleyLevel"),
    I32("conveyorLevel"),
    I32("minersCount"),
    I32("mineIndex"),
    Rec("miners", Kind::MinerArray, "MinerData[]"),
    F32("currentY"),
    F32("currentBackgroundY"),
    F32("foregroundY"),
    F32("backgroundY"),
    F32("conveyorRailsPosition"),
    F32("conveyorBucketsPosition"),
    F32("conveyorCheckPositionsY"),
    F32("cameraPositionY"),
    I32("remainingCellsOnFloor"),
    Rec("cells", Kind::CellList),
    Rec("dropedResources", Kind::ResourceList),
    Rec("stackResources", Kind::ResourceList),
};
inline constexpr std::array kMinerMembers = {I32("level")};
inline constexpr std::array kPieceMembers = {F32("x"), F32("y"), F32("z"),
                                             Rec("PoolTag", Kind::PoolTag, "PoolTag")};
inline constexpr std::array kPoolTagMembers = {I32("value__")};
inline constexpr std::array kCellListMembers = {Rec("_items", Kind::CellArray, "MineCellData[]"),
                                                I32("_size"), I32("_version")};
inline constexpr std::array kResourceListMembers = {Rec("_items", Kind::ResourceArray, "MineResourceData[]"),
                                                    I32("_size"), I32("_version")};

inline constexpr std::size_t kMaxMembers = kLevelMembers.size();

std::string ListName(std::string_view element);
const KnownClass& KnownClassOf(Kind kind);
const char* KindName(Kind kind);
// "Assembly-CSharp" in any version, or bare.
bool IsGameLibrary(std::string_view name);
bool IsCoreLibrary(std::string_view name);
// The generic list over one of our classes, with the argument's assembly named in any version.
Kind ListKind(std::string_view name);
// `library` is null for a system class.
Kind ClassKind(std::string_view name, const std::string* library);
Kind ElementArrayKind(std::string_view elementClass);
Kind ElementKindOf(Kind arrayKind);
bool IsList(Kind kind);
// The member type the reference serializer writes for a member, with library `library` for game types.
nrbf::MemberType TypeOf(const KnownMember& member, std::int32_t library);
// The full class record the reference serializer writes for the first object of a class (later ones refer
// back to it by id): record type, id, name, member names and types, and the library for a game class.
void WriteClassRecord(nrbf::ByteWriter& out, std::int32_t id, std::string_view name, bool system,
                      std::span<const KnownMember> members, std::int32_t library);
// Member types for class records that leave them out (record types 2 and 3): the ones our classes declare.
std::optional<std::vector<nrbf::MemberType>> KnownMemberTypes(std::string_view className,
                                                              std::string_view libraryName,
                                                              const std::vector<std::string>& memberNames);

}  // namespace save_codec::classes
