/*
 * Turns a SaveObject into the bytes of a .NET binary serialization stream and back, with an
 * nrbf::Graph as the middle form in both directions. Decode reads bytes into a graph, and a
 * Decoder then classifies layouts and arrays, checks references between records and last of all
 * copies values into the game's structs, each pass relying on the ones before. Encode lets an
 * Encoder walk the save through a queue, giving out ids as records are first referred to, and
 * writes the resulting graph. Both sides use the same member tables, whose order is also the index
 * order in the decoder and the push order in the encoder. Decode reports failure in its result,
 * while Encode throws.
 */
#include "economy/SaveObjectCodec.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <deque>
#include <exception>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "nrbf/Graph.h"
#include "nrbf/StreamReader.h"
#include "nrbf/StreamWriter.h"

namespace save_codec {

namespace {

using nrbf::BinaryType;
using nrbf::MemberType;
using nrbf::PrimitiveType;

// The texts the reference serializer writes for our classes (Unity's default assembly, never versioned).
constexpr std::string_view kLibrary =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
// Compared with the simple assembly name alone, so a save naming another version of the assembly
// still matches, while the encoder writes the full text above.
constexpr std::string_view kGameAssembly = "Assembly-CSharp";
constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1[[";
constexpr std::string_view kListSuffix = "]]";

std::string ListName(std::string_view element) {
    std::string name(kListPrefix);
    name.append(element).append(", ").append(kLibrary).append(kListSuffix);
    return name;
}

// ---------------------------------------------------------------------------------------------------------
// The classes a save may contain and the members each must have.

enum class Kind : std::uint8_t {
    // The kinds from Save to ResourceList must stay first and in the order of kClasses, because
    // KnownClassOf uses the enumerator's number as the index. Array kinds and Unknown have no
    // entry there.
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

// Int32 and Single are values held in the record itself; Record covers whatever must resolve to
// another record, whether by reference or nested in place.
enum class Shape : std::uint8_t { Int32, Single, Record };

struct KnownMember {
    std::string_view name;
    Shape shape = Shape::Int32;
    Kind target = Kind::Unknown;  // Record: the kind the member refers to
    std::string_view typeName;    // Record of a game class or array: the type name in member type information
};

// A class the decoder accepts, with its complete member list. The name is empty for the two lists,
// whose long generic names are recognised by ListKind instead.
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
// Lists leave typeName empty: TypeOf and TypeMatches settle them by target before they would read
// it.
constexpr KnownMember Rec(std::string_view name, Kind target, std::string_view typeName = {}) {
    return {name, Shape::Record, target, typeName};
}

// The position in these tables is the index the decoder passes to Int, Float and Member, and the
// order in which the encoder pushes values. Moving an entry means changing both sides: here 0 is
// Money, 1 is Level and 2 is levels.
constexpr std::array kSaveMembers = {I32("Money"), I32("Level"),
                                     Rec("levels", Kind::LevelArray, "LevelData[]")};
// By position: 0 to 6 are integers, 7 is the miners array, 8 to 15 are floats, 16 is an integer
// and 17 to 19 are the three lists. DecodeLevel and EmitLevel both depend on these numbers.
constexpr std::array kLevelMembers = {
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
constexpr std::array kMinerMembers = {I32("level")};
// Cells and resources have the same members, so one table serves both, and DecodeList and
// EmitPiece can be templates over the piece type.
constexpr std::array kPieceMembers = {F32("x"), F32("y"), F32("z"), Rec("PoolTag", Kind::PoolTag, "PoolTag")};
// A .NET enum is serialized as a class with the single field value__, which holds its number.
constexpr std::array kPoolTagMembers = {I32("value__")};
// These are the private fields of the .NET List class. DecodeList uses _items and _size; _version
// must be present but its value is not read.
constexpr std::array kCellListMembers = {Rec("_items", Kind::CellArray, "MineCellData[]"), I32("_size"),
                                         I32("_version")};
constexpr std::array kResourceListMembers = {Rec("_items", Kind::ResourceArray, "MineResourceData[]"),
                                             I32("_size"), I32("_version")};

// Sizes the per-class arrays in the decoder, which are indexed by member number. LevelData has the
// longest table with 20 members; if another table grew longer, this would have to follow it.
constexpr std::size_t kMaxMembers = kLevelMembers.size();

// Indexed by Kind, so the entries must keep the order of the enumerators.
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

// The kind must be a class or list kind; an array kind or Unknown would index past the eight
// entries. Callers pass what ClassKind returned, after ruling out Unknown.
const KnownClass& KnownClassOf(Kind kind) {
    return kClasses[static_cast<std::size_t>(kind)];
}

// Texts for error messages. The list names here are short forms, not the names found in the
// stream.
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
    // Reached only by a value that is no enumerator; the switch has no default, so a compiler can
    // warn when a new kind is left out.
    return "unknown";
}

// Removes spaces alone, not tabs or line breaks. The result is a view into the caller's text and
// lives no longer than that text.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// "Name, Version=..., Culture=..." → "Name"; a bare name is its own simple name.
std::string_view SimpleAssemblyName(std::string_view full) {
    // Without a comma find returns npos, which substr takes to mean the whole text.
    return Trim(full.substr(0, full.find(',')));
}

bool IsGameLibrary(std::string_view name) {
    return SimpleAssemblyName(name) == kGameAssembly;
}
// The core library is mscorlib on .NET Framework and System.Private.CoreLib on newer .NET, so a
// list may name either.
bool IsCoreLibrary(std::string_view name) {
    const std::string_view simple = SimpleAssemblyName(name);
    return simple == "mscorlib" || simple == "System.Private.CoreLib";
}

// The generic list over one of our classes, with the argument's assembly named in any version.
Kind ListKind(std::string_view name) {
    // The prefix ends in opening brackets and the suffix is closing ones, so they cannot overlap.
    // A name that passes both tests is at least as long as the two together, and the length
    // computed below cannot wrap around.
    if (!name.starts_with(kListPrefix) || !name.ends_with(kListSuffix)) return Kind::Unknown;
    const std::string_view argument =
        name.substr(kListPrefix.size(), name.size() - kListPrefix.size() - kListSuffix.size());
    const std::size_t comma = argument.find(',');
    if (comma == std::string_view::npos || !IsGameLibrary(argument.substr(comma + 1))) return Kind::Unknown;
    const std::string_view element = Trim(argument.substr(0, comma));
    if (element == "MineCellData") return Kind::CellList;
    if (element == "MineResourceData") return Kind::ResourceList;
    return Kind::Unknown;
}

// `library` is null for a system class.
Kind ClassKind(std::string_view name, const std::string* library) {
    // A class from the game's assembly must match a table name exactly, case included.
    if (library && IsGameLibrary(*library)) {
        for (const KnownClass& known : kClasses) {
            // The two list entries have empty names and are skipped, otherwise a game class with
            // an empty name would be taken for a list.
            if (!known.name.empty() && known.name == name) return known.kind;
        }
        return Kind::Unknown;
    }
    // System classes and those of the core library can only be one of the two lists; any other
    // library gives Unknown.
    if (!library || IsCoreLibrary(*library)) return ListKind(name);
    return Kind::Unknown;
}

// Only these four classes occur as array elements in a save; PoolTag and the lists do not, so an
// array of them is refused by ClassifyArrays.
Kind ElementArrayKind(std::string_view elementClass) {
    if (elementClass == "LevelData") return Kind::LevelArray;
    if (elementClass == "MinerData") return Kind::MinerArray;
    if (elementClass == "MineCellData") return Kind::CellArray;
    if (elementClass == "MineResourceData") return Kind::ResourceArray;
    return Kind::Unknown;
}

// The inverse of ElementArrayKind. Unknown as a result also serves CheckTarget as the sign that a
// kind is not a typed array; AnyArray falls under it, so CheckValues handles that kind itself.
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
    // Lists belong to the system, so they carry no library id; the game's assembly appears inside
    // the generic name instead.
    if (member.target == Kind::CellList) return MemberType::SystemClass(ListName("MineCellData"));
    if (member.target == Kind::ResourceList) return MemberType::SystemClass(ListName("MineResourceData"));
    return MemberType::Class(std::string(member.typeName), library);
}

// Member types for class records that leave them out (record types 2 and 3): the ones our classes declare.
std::optional<std::vector<MemberType>> KnownMemberTypes(std::string_view className,
                                                        std::string_view libraryName,
                                                        const std::vector<std::string>& memberNames) {
    const std::string library(libraryName);
    // An empty library name stands for a system class, which ClassKind expects as a null pointer.
    const Kind kind = ClassKind(className, libraryName.empty() ? nullptr : &library);
    if (kind == Kind::Unknown) return std::nullopt;
    std::vector<MemberType> types;
    types.reserve(memberNames.size());
    // The result follows the order of the names in the record, not of our table, so types and
    // names stay paired. A single unknown name gives up on the class; members that are missing are
    // left for ClassifyLayouts to report.
    for (const std::string& name : memberNames) {
        const KnownMember* found = nullptr;
        for (const KnownMember& member : KnownClassOf(kind).members) {
            if (member.name == name) found = &member;
        }
        if (!found) return std::nullopt;
        // The 0 fills the library id where none is known. ClassifyLayouts compares declared types
        // only for layouts whose types stood in the stream.
        types.push_back(TypeOf(*found, 0));
    }
    return types;
}

// ---------------------------------------------------------------------------------------------------------
// Decoding

class Decoder {
  public:
    // Keeps a reference, so the graph must outlive the decoder. The budget is the number of
    // levels, miners and pieces that may be produced in total; Decode passes the file size in
    // bytes.
    Decoder(const nrbf::Graph& graph, std::size_t budget) : graph_(graph), budget_(budget) {}

    // The order matters: CheckValues asks KindOf, which reads what the two classifying passes
    // stored, and the decoding after it relies on members being present and references having
    // fitting kinds. The first pass that fails ends the run with its message in error.
    std::optional<SaveObject> Run() {
        if (!ClassifyLayouts() || !ClassifyArrays() || !CheckValues()) return std::nullopt;
        const auto root = graph_.Find(graph_.header.rootId);
        if (!root || KindOf(*root) != Kind::Save) {
            Fail(std::string("the root object is ") + (root ? KindName(KindOf(*root)) : "missing") +
                 ", not a SaveObject");
            return std::nullopt;
        }
        // KindOf gives Save only for a class record, so the handle's index is one into
        // graph_.classes.
        return DecodeSave(graph_.classes[root->index]);
    }

    // The first failure's message, empty as long as nothing has failed. Decode moves it into its
    // result.
    std::string error;

  private:
    struct LayoutInfo {
        Kind kind = Kind::Unknown;
        // A record may list its members in any order. If a SaveObject names Level, Money, levels,
        // then slot is 1, 0, 2, and asking for member 0 (Money) reads the record's value 1.
        std::array<std::uint32_t, kMaxMembers> slot{};  // our member index → index in the record
    };

    // Keeps the first message, which lies closest to the cause, and returns false so that a check
    // can end with "return Fail(...)".
    bool Fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }

    // Gives each layout its kind and slot table, including layouts that no decoded record uses.
    // After success every member in our table was found exactly once and the record has no others,
    // so slot is filled for all of the class's members.
    bool ClassifyLayouts() {
        layouts_.resize(graph_.layouts.size());
        for (std::size_t i = 0; i < graph_.layouts.size(); ++i) {
            const nrbf::ClassLayout& layout = graph_.layouts[i];
            const nrbf::Library* library = layout.libraryId ? graph_.FindLibrary(*layout.libraryId) : nullptr;
            const Kind kind = ClassKind(layout.name, library ? &library->name : nullptr);
            if (kind == Kind::Unknown) {
                return Fail("unknown class '" + layout.name + "'" +
                            (library ? " in library '" + library->name + "'" : std::string()));
            }
            const KnownClass& known = KnownClassOf(kind);
            LayoutInfo& info = layouts_[i];
            info.kind = kind;
            std::array<bool, kMaxMembers> seen{};
            for (std::size_t m = 0; m < layout.memberNames.size(); ++m) {
                // Members are matched by name, since their order in the stream need not be ours.
                std::size_t k = 0;
                while (k < known.members.size() && known.members[k].name != layout.memberNames[m]) ++k;
                if (k == known.members.size()) {
                    return Fail(std::string("class ") + KindName(kind) + " has unexpected member '" +
                                layout.memberNames[m] + "'");
                }
                // A repeated name would overwrite the slot of the first one and leave a value that
                // nobody looks at.
                if (seen[k]) {
                    return Fail(std::string("class ") + KindName(kind) + " names member '" +
                                layout.memberNames[m] + "' twice");
                }
                seen[k] = true;
                info.slot[k] = static_cast<std::uint32_t>(m);
                // Types are compared only if the stream declared them; otherwise there is nothing
                // from the file to hold against our table.
                if (layout.typesInStream && !TypeMatches(known.members[k], layout.memberTypes[m])) {
                    return Fail(std::string("member ") + KindName(kind) + "." + layout.memberNames[m] +
                                " has the wrong type");
                }
            }
            // Without this a missing member would keep slot 0, and reading it would silently
            // return the record's first value.
            for (std::size_t k = 0; k < known.members.size(); ++k) {
                if (!seen[k]) {
                    return Fail(std::string("class ") + KindName(kind) + " lacks member '" +
                                std::string(known.members[k].name) + "'");
                }
            }
        }
        return true;
    }

    bool TypeMatches(const KnownMember& member, const MemberType& type) const {
        switch (member.shape) {
            case Shape::Int32:
                return type.type == BinaryType::Primitive && type.primitive == PrimitiveType::Int32;
            case Shape::Single:
                return type.type == BinaryType::Primitive && type.primitive == PrimitiveType::Single;
            case Shape::Record:
                break;
        }
        // Only a Class type refers to a library by id; for other types the pointer stays null and
        // the game class test at the end fails.
        const nrbf::Library* library =
            type.type == BinaryType::Class ? graph_.FindLibrary(type.libraryId) : nullptr;
        // A list may be declared as a system class or as a class of the core library. Both forms
        // are accepted if the generic name gives the expected list.
        if (IsList(member.target)) {
            if (type.type == BinaryType::SystemClass) return ListKind(type.className) == member.target;
            return library && IsCoreLibrary(library->name) && ListKind(type.className) == member.target;
        }
        return library && IsGameLibrary(library->name) && type.className == member.typeName;
    }

    // Stores a kind for each array, which KindOf and CheckValues read later. Arrays outside the
    // accepted forms end decoding even if nothing refers to them.
    bool ClassifyArrays() {
        if (!graph_.strings.empty()) return Fail("the stream holds a string, which no save class has");
        arrays_.resize(graph_.arrays.size());
        for (std::size_t i = 0; i < graph_.arrays.size(); ++i) {
            const nrbf::ArrayObject& array = graph_.arrays[i];
            Kind kind = Kind::Unknown;
            if (array.record == nrbf::RecordType::ArraySingleObject) {
                kind = Kind::AnyArray;
            } else if (array.record == nrbf::RecordType::BinaryArray) {
                // An array with an explicit lower bound counts as ordinary only if that bound is
                // 0, because the decoder counts slots from the start.
                const bool single = array.shape == nrbf::BinaryArrayType::Single ||
                                    (array.shape == nrbf::BinaryArrayType::SingleOffset &&
                                     array.lowerBounds.size() == 1 && array.lowerBounds[0] == 0);
                // One dimension is required because the length is later read as lengths[0].
                if (!single || array.lengths.size() != 1) {
                    return Fail("array " + std::to_string(array.id) +
                                " is not a single-dimension array from 0");
                }
                const nrbf::MemberType& element = array.elementType;
                if (element.type == BinaryType::Object) {
                    kind = Kind::AnyArray;
                } else if (element.type == BinaryType::Class) {
                    const nrbf::Library* library = graph_.FindLibrary(element.libraryId);
                    if (library && IsGameLibrary(library->name)) kind = ElementArrayKind(element.className);
                }
            }
            // Also catches record types handled by neither branch above, since their kind was
            // never set.
            if (kind == Kind::Unknown) {
                return Fail("array " + std::to_string(array.id) + " is not an array of a save class");
            }
            arrays_[i] = kind;
        }
        return true;
    }

    // Usable only after ClassifyLayouts and ClassifyArrays have filled layouts_ and arrays_. No
    // save class holds strings, so they come out as Unknown.
    Kind KindOf(nrbf::ObjectHandle handle) const {
        switch (handle.kind) {
            case nrbf::ObjectKind::Class:
                return layouts_[graph_.classes[handle.index].layout].kind;
            case nrbf::ObjectKind::Array:
                return arrays_[handle.index];
            case nrbf::ObjectKind::String:
                return Kind::Unknown;
        }
        return Kind::Unknown;
    }

    // Every record a value refers to has the kind its member or array declares, reachable from the root
    // or not; nulls are judged where they are used.
    bool CheckTarget(const nrbf::Value& value, Kind expected, const char* where) {
        if (std::holds_alternative<nrbf::Null>(value) || std::holds_alternative<nrbf::NullRun>(value))
            return true;
        const auto target = graph_.Resolve(value);
        if (!target) return Fail(std::string(where) + " holds a primitive where a record belongs");
        const Kind actual = KindOf(*target);
        // An object[] may stand where a typed array is declared. ElementKindOf(expected) differs
        // from Unknown just for the four typed array kinds, so an object[] in place of a list or a
        // single record still fails.
        const bool anyArrayFits = actual == Kind::AnyArray && ElementKindOf(expected) != Kind::Unknown;
        // The elements of an object[] may be any of the four element classes here, since the array
        // does not say which it means. RequireClass later insists on the exact kind for the
        // elements that are used.
        const bool anyElementFits =
            expected == Kind::AnyArray && (actual == Kind::Level || actual == Kind::Miner ||
                                           actual == Kind::Cell || actual == Kind::Resource);
        if (actual == expected || anyArrayFits || anyElementFits) return true;
        return Fail(std::string(where) + " refers to a " + KindName(actual) + " where a " +
                    KindName(expected) + " belongs");
    }

    bool CheckValues() {
        for (const nrbf::ClassObject& object : graph_.classes) {
            const LayoutInfo& info = layouts_[object.layout];
            const KnownClass& known = KnownClassOf(info.kind);
            for (std::size_t k = 0; k < known.members.size(); ++k) {
                // Integers and floats refer to nothing, so they are passed over.
                if (known.members[k].shape != Shape::Record) continue;
                if (!CheckTarget(object.values[info.slot[k]], known.members[k].target, KindName(info.kind))) {
                    return false;
                }
            }
        }
        for (std::size_t i = 0; i < graph_.arrays.size(); ++i) {
            // A typed array sets the kind of its elements, such as Level for LevelData[]; an
            // object[] passes its own kind on, which CheckTarget reads as "any element class".
            const Kind element = arrays_[i] == Kind::AnyArray ? Kind::AnyArray : ElementKindOf(arrays_[i]);
            for (const nrbf::Value& value : graph_.arrays[i].elements) {
                if (!CheckTarget(value, element, KindName(arrays_[i]))) return false;
            }
        }
        return true;
    }

    // Shared records are copied wherever they are used; the copies may not outgrow the file itself, or a
    // small file could ask for an unbounded amount of memory.
    bool Spend(std::size_t count) {
        // Compares with what is left instead of adding first, so a large count cannot overflow.
        // spent_ stays at or below budget_, so the subtraction cannot wrap. With a budget of 100
        // and 90 spent, a count of 10 passes and 11 fails.
        if (count > budget_ - spent_)
            return Fail("shared records expand the save far beyond the file's size");
        spent_ += count;
        return true;
    }

    // Takes the index in our table and goes through slot, so callers need not care how the stream
    // ordered the members.
    const nrbf::Value& Member(const nrbf::ClassObject& object, std::size_t k) const {
        return object.values[layouts_[object.layout].slot[k]];
    }
    std::int32_t Int(const nrbf::ClassObject& object, std::size_t k) const {
        // std::get throws if the value is not a primitive, and Decode turns that exception into an
        // error result.
        return std::get<nrbf::Primitive>(Member(object, k)).AsInt32();
    }
    float Float(const nrbf::ClassObject& object, std::size_t k) const {
        return std::get<nrbf::Primitive>(Member(object, k)).AsSingle();
    }

    // The record a value stands for, which must be there and of the given kind (types were checked before,
    // except what an object[] holds).
    const nrbf::ClassObject* RequireClass(const nrbf::Value& value, Kind kind, const char* what) {
        // The returned pointer points into the graph and is null on failure, with the message
        // already set; callers just stop.
        const auto target = graph_.Resolve(value);
        if (!target) {
            Fail(std::string("null where a ") + what + " is required");
            return nullptr;
        }
        if (KindOf(*target) != kind) {
            Fail(std::string("a ") + KindName(KindOf(*target)) + " where a " + what + " is required");
            return nullptr;
        }
        return &graph_.classes[target->index];
    }
    const nrbf::ArrayObject* RequireArray(const nrbf::Value& value, const char* what) {
        const auto target = graph_.Resolve(value);
        // Accepts an object[] as well as a typed array, as CheckTarget did. That is why the
        // elements are still checked one by one through RequireClass.
        if (!target || target->kind != nrbf::ObjectKind::Array) {
            Fail(std::string("null where ") + what + " is required");
            return nullptr;
        }
        return &graph_.arrays[target->index];
    }

    // Calls `each` for the first `count` slots, which must all hold records.
    template <typename Each>
    bool ForEachRecord(const nrbf::ArrayObject& array, std::int64_t count, const char* what, Each&& each) {
        // A NullRun stands for several slots, but any null before count ends the loop with an
        // error. Each element passed over so far was therefore one slot, and counting elements is
        // the same as counting slots.
        std::int64_t slot = 0;
        for (const nrbf::Value& value : array.elements) {
            // Whatever lies beyond count is left alone, nulls included, which is how the spare
            // capacity of a list is skipped.
            if (slot >= count) break;
            if (std::holds_alternative<nrbf::Null>(value) || std::holds_alternative<nrbf::NullRun>(value)) {
                return Fail(std::string("null where a ") + what + " is required");
            }
            // The callback has already recorded its own error when it returns false.
            if (!each(value)) return false;
            ++slot;
        }
        return true;
    }

    std::optional<SaveObject> DecodeSave(const nrbf::ClassObject& object) {
        SaveObject save;
        save.Money = Int(object, 0);
        save.Level = Int(object, 1);
        const nrbf::ArrayObject* levels = RequireArray(Member(object, 2), "the levels array");
        if (!levels) return std::nullopt;
        // Room is reserved for no more levels than the budget could pay for.
        save.levels.reserve(std::min(levels->elements.size(), budget_));
        const bool ok =
            ForEachRecord(*levels, levels->lengths[0], "LevelData", [&](const nrbf::Value& value) {
                const nrbf::ClassObject* level = RequireClass(value, Kind::Level, "LevelData");
                if (!level) return false;
                // Resolving again cannot come up empty, because RequireClass has just resolved the
                // same value.
                const auto handle = *graph_.Resolve(value);
                auto memo = levelMemo_.find(handle.index);
                // A level record used in several places is decoded once and copied from the memo
                // afterwards. The first time DecodeLevel pays for it piece by piece; each later
                // use pays the full size at once, before the copy is made.
                if (memo == levelMemo_.end()) {
                    auto decoded = DecodeLevel(*level);
                    if (!decoded) return false;
                    memo = levelMemo_.emplace(handle.index, std::move(*decoded)).first;
                } else if (!Spend(Size(memo->second))) {
                    return false;
                }
                save.levels.push_back(memo->second);
                return true;
            });
        if (!ok) return std::nullopt;
        return save;
    }

    // Must equal what DecodeLevel spends on the same level: one for itself and one for each miner,
    // cell and resource. A level with 10 miners, 30 cells and no resources costs 41 each time it
    // is used.
    static std::size_t Size(const LevelData& level) {
        return 1 + level.miners.size() + level.cells.size() + level.dropedResources.size() +
               level.stackResources.size();
    }

    std::optional<LevelData> DecodeLevel(const nrbf::ClassObject& object) {
        if (!Spend(1)) return std::nullopt;
        LevelData level;
        // The numbers are positions in kLevelMembers. Index 7, the miners array, is left out of
        // this run and decoded below, where it can fail.
        level.mergeLevel = Int(object, 0);
        level.incomeLevel = Int(object, 1);
        level.addMinerLevel = Int(object, 2);
        level.trolleyLevel = Int(object, 3);
        level.conveyorLevel = Int(object, 4);
        // Copied as stored; it is not compared with the length of the miners array.
        level.minersCount = Int(object, 5);
        level.mineIndex = Int(object, 6);
        level.currentY = Float(object, 8);
        level.currentBackgroundY = Float(object, 9);
        level.foregroundY = Float(object, 10);
        level.backgroundY = Float(object, 11);
        level.conveyorRailsPosition = Float(object, 12);
        level.conveyorBucketsPosition = Float(object, 13);
        level.conveyorCheckPositionsY = Float(object, 14);
        level.cameraPositionY = Float(object, 15);
        level.remainingCellsOnFloor = Int(object, 16);

        const nrbf::ArrayObject* miners = RequireArray(Member(object, 7), "a miners array");
        if (!miners) return std::nullopt;
        level.miners.reserve(std::min(miners->elements.size(), budget_));
        const bool minersOk =
            ForEachRecord(*miners, miners->lengths[0], "MinerData", [&](const nrbf::Value& value) {
                const nrbf::ClassObject* miner = RequireClass(value, Kind::Miner, "MinerData");
                // Miners are not memoized, so a miner record that appears in several slots costs
                // one unit for each of them.
                if (!miner || !Spend(1)) return false;
                level.miners.emplace_back(Int(*miner, 0));
                return true;
            });
        // The lists are decoded in turn and the first failure skips the rest, leaving its message
        // in error.
        if (!minersOk || !DecodeList(Member(object, 17), Kind::CellList, level.cells) ||
            !DecodeList(Member(object, 18), Kind::ResourceList, level.dropedResources) ||
            !DecodeList(Member(object, 19), Kind::ResourceList, level.stackResources)) {
            return std::nullopt;
        }
        return level;
    }

    template <typename Piece>
    bool DecodeList(const nrbf::Value& value, Kind listKind, std::vector<Piece>& out) {
        const nrbf::ClassObject* list = RequireClass(value, listKind, KindName(listKind));
        if (!list) return false;
        // _size says how many leading slots of the backing array are in use, and the rest is spare
        // room. A list of 5 in an array of 8 yields 5 pieces, and the last 3 slots are not looked
        // at.
        const std::int32_t size = Int(*list, 1);
        const nrbf::ArrayObject* items = RequireArray(Member(*list, 0), "a list's backing array");
        if (!items) return false;
        if (size < 0 || size > items->lengths[0]) {
            return Fail(std::string(KindName(listKind)) + " counts " + std::to_string(size) +
                        " items in a backing array of " + std::to_string(items->lengths[0]));
        }
        const Kind pieceKind = listKind == Kind::CellList ? Kind::Cell : Kind::Resource;
        // The element count bounds the reservation too: one NullRun can stand for a great many
        // slots, so a large size may go with very few elements in memory.
        out.reserve(std::min(static_cast<std::size_t>(size), items->elements.size()));
        return ForEachRecord(*items, size, KindName(pieceKind), [&](const nrbf::Value& element) {
            const nrbf::ClassObject* piece = RequireClass(element, pieceKind, KindName(pieceKind));
            if (!piece || !Spend(1)) return false;
            // Follows the value to its PoolTag record, whether that record is nested in the piece
            // or referred to; a null tag fails the whole save.
            const nrbf::ClassObject* tag = RequireClass(Member(*piece, 3), Kind::PoolTag, "PoolTag");
            if (!tag) return false;
            Piece decoded;
            decoded.x = Float(*piece, 0);
            decoded.y = Float(*piece, 1);
            decoded.z = Float(*piece, 2);
            decoded.PoolTag = static_cast<::PoolTag>(Int(*tag, 0));
            out.push_back(decoded);
            return true;
        });
    }

    const nrbf::Graph& graph_;
    // Both count levels, miners and pieces for the whole save, not for one level.
    const std::size_t budget_;
    std::size_t spent_ = 0;
    // Runs parallel to graph_.layouts, as arrays_ does to graph_.arrays.
    std::vector<LayoutInfo> layouts_;
    std::vector<Kind> arrays_;
    // Keyed by the record's index in graph_.classes.
    std::unordered_map<std::uint32_t, LevelData> levelMemo_;
};

// ---------------------------------------------------------------------------------------------------------
// Encoding: the reference serializer's walk, step for step.
//
// It writes objects breadth first in the order they are first referred to. Ids come from one counter that
// also numbers the library and the in-place PoolTag records (negated), and it advances on every lookup of an
// object, even one that already has an id, unless that object was also the one looked up last. Only the
// shared empty backing arrays are ever looked up twice, so they are the only ones that need remembering.

class Encoder {
  public:
    // Keeps a reference, and the queue holds bare pointers into the save, so the save must outlive
    // Build and not change during it.
    explicit Encoder(const SaveObject& save) : save_(save) {}

    // Call once, since it moves the graph out. For a save with one level the ids run: 1
    // SaveObject, 2 the library, 3 the levels array, 4 the level, 5 its miners array, 6 to 8 its
    // three lists; miners and backing arrays follow from 9.
    nrbf::Graph Build() {
        graph_.header.rootId = NewObject();
        queue_.push_back({Work::Save, graph_.header.rootId, &save_});
        while (!queue_.empty()) {
            // Copied before the pop, which destroys the front element. Emit then adds the records
            // this one refers to at the back, and that makes the walk breadth first.
            const Item item = queue_.front();
            queue_.pop_front();
            // The order of topLevel is the order in which items left the queue. Nested PoolTag
            // records are not entered here.
            graph_.topLevel.push_back(Emit(item));
        }
        return std::move(graph_);
    }

  private:
    enum class Work : std::uint8_t {
        Save,
        Levels,
        Level,
        Miners,
        Miner,
        CellList,
        ResourceList,
        CellArray,
        ResourceArray,
        Cell,
        Resource,
    };
    // What source points to depends on work, and the casts in Emit must agree with it: the
    // SaveObject for Save and Levels, a LevelData for Level and Miners, a vector for lists and
    // their backing arrays, and the single struct for the rest.
    struct Item {
        Work work;
        std::int32_t id;
        const void* source;  // the C++ object this record is written from; null for the shared empty arrays
    };
    // Says which shared empty array the latest lookup was for, or Other if it was for an ordinary
    // object.
    enum class Last : std::uint8_t { Other, EmptyCells, EmptyResources };

    // What NewClass remembers of a class once its first record exists; both fields are set
    // together.
    struct ClassState {
        std::optional<std::uint32_t> layout;
        std::int32_t firstId = 0;
    };

    std::int32_t Next() {
        // Checked before the increment, because overflowing a signed integer is undefined.
        if (counter_ == std::numeric_limits<std::int32_t>::max())
            throw std::length_error("save has too many objects");
        return counter_++;
    }
    std::int32_t NewObject() {
        // An ordinary object ends any run of lookups of the same empty array. In-place PoolTags
        // call Next directly and leave last_ as it is.
        last_ = Last::Other;
        return Next();
    }
    // An object that may have been looked up before; true in `isNew` when this gave it its id.
    std::int32_t Shared(Last which, std::int32_t& id, bool& isNew) {
        isNew = false;
        if (last_ == which) return id;
        // The number is used up even if the object already has an id, which leaves gaps. For two
        // levels with no miners or pieces, the first level's lists take 14 for the empty cell
        // array and 15 for the empty resource array, whose second lookup is free. The second
        // level's lists refer to 14 and 15 again but use up 16 and 17.
        const std::int32_t next = Next();
        last_ = which;
        if (id == 0) {
            id = next;
            isNew = true;
        }
        return id;
    }

    static std::int32_t Count(std::size_t size) {
        // The format stores lengths as signed 32-bit numbers, so a longer vector is refused
        // instead of being cut short by the cast.
        if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
            throw std::length_error("save list too long for the file format");
        }
        return static_cast<std::int32_t>(size);
    }

    // A List<T> filled by Add alone: no storage while empty, then 4, doubling, capped at the largest array.
    static std::int32_t Capacity(std::int32_t count) {
        // Examples: 1 to 4 items give 4, 5 give 8 and 9 give 16. The encoder writes the spare
        // slots as nulls.
        if (count == 0) return 0;
        constexpr std::int64_t kMaxArrayLength = 0x7FEFFFFF;
        // Kept in 64 bits, since doubling for a count near the 32-bit limit goes past what an
        // int32 can hold.
        std::int64_t capacity = 4;
        while (capacity < count) capacity *= 2;
        if (capacity > kMaxArrayLength) capacity = kMaxArrayLength;
        // A count above the cap gets exactly its own size, so the capacity is never below the
        // count.
        if (capacity < count) capacity = count;
        return static_cast<std::int32_t>(capacity);
    }

    // A class record: the first of its class in full, later ones reusing it by id.
    nrbf::ClassObject NewClass(ClassState& state, std::int32_t id, const char* name, bool system,
                               std::span<const KnownMember> members) {
        // Returns the record with no values. The caller must push them in the order of members,
        // because values and member names are paired by position.
        nrbf::ClassObject object;
        object.id = id;
        if (state.layout) {
            object.layout = *state.layout;
            object.metadataId = state.firstId;
        } else {
            nrbf::ClassLayout layout;
            layout.name = name;
            // library_ must be set by now. EmitSave handles the first item in the queue and
            // numbers the library before its first call here.
            if (!system) layout.libraryId = library_;
            for (const KnownMember& member : members) {
                layout.memberNames.emplace_back(member.name);
                layout.memberTypes.push_back(TypeOf(member, library_));
            }
            state.layout = graph_.AddLayout(std::move(layout));
            // Later records name this id as the place where their layout is described. For PoolTag
            // it is a negative number.
            state.firstId = id;
            object.layout = *state.layout;
        }
        object.values.reserve(members.size());
        return object;
    }

    nrbf::ObjectHandle AddArray(std::int32_t id, std::int32_t length, const char* element,
                                std::vector<nrbf::Value> elements) {
        nrbf::ArrayObject array;
        array.id = id;
        // The length counts slots, not entries in elements, because a NullRun is one entry for
        // several slots. Five pieces give length 8 but six entries.
        array.lengths = {length};
        array.elementType = MemberType::Class(element, library_);
        array.elements = std::move(elements);
        return graph_.AddArray(std::move(array));
    }

    nrbf::Value Schedule(Work work, const void* source) {
        // The id is fixed when the reference is made, not when the record is emitted, so the order
        // of Schedule calls decides the numbering. Reordering them changes the bytes written.
        const std::int32_t id = NewObject();
        queue_.push_back({work, id, source});
        return nrbf::Reference{id};
    }

    template <typename Piece>
    nrbf::Value ScheduleItems(const std::vector<Piece>& pieces, Work array, Last empty,
                              std::int32_t& emptyId) {
        // A list with pieces gets a backing array of its own. Empty lists of one piece type all
        // refer to a single empty array, queued the first time with no source.
        if (!pieces.empty()) return Schedule(array, &pieces);
        bool isNew = false;
        const std::int32_t id = Shared(empty, emptyId, isNew);
        if (isNew) queue_.push_back({array, id, nullptr});
        return nrbf::Reference{id};
    }

    nrbf::ObjectHandle Emit(const Item& item) {
        switch (item.work) {
            case Work::Save:
                return EmitSave(item);
            case Work::Levels: {
                std::vector<nrbf::Value> elements;
                elements.reserve(save_.levels.size());
                // Every level is scheduled while the array is being built, so the levels get
                // consecutive ids before anything inside them is numbered.
                for (const LevelData& level : save_.levels) elements.push_back(Schedule(Work::Level, &level));
                return AddArray(item.id, Count(save_.levels.size()), "LevelData", std::move(elements));
            }
            case Work::Level:
                return EmitLevel(item);
            case Work::Miners: {
                const auto& miners = static_cast<const LevelData*>(item.source)->miners;
                std::vector<nrbf::Value> elements;
                elements.reserve(miners.size());
                for (const MinerData& miner : miners) elements.push_back(Schedule(Work::Miner, &miner));
                return AddArray(item.id, Count(miners.size()), "MinerData", std::move(elements));
            }
            case Work::Miner: {
                nrbf::ClassObject object = NewClass(miner_, item.id, "MinerData", false, kMinerMembers);
                object.values.emplace_back(
                    nrbf::Primitive::Int32(static_cast<const MinerData*>(item.source)->level));
                return graph_.AddClass(std::move(object));
            }
            case Work::CellList:
                return EmitList(item, *static_cast<const std::vector<MineCellData>*>(item.source));
            case Work::ResourceList:
                return EmitList(item, *static_cast<const std::vector<MineResourceData>*>(item.source));
            case Work::CellArray:
                return EmitItems(item, static_cast<const std::vector<MineCellData>*>(item.source), Work::Cell,
                                 "MineCellData");
            case Work::ResourceArray:
                return EmitItems(item, static_cast<const std::vector<MineResourceData>*>(item.source),
                                 Work::Resource, "MineResourceData");
            case Work::Cell:
                return EmitPiece(item, *static_cast<const MineCellData*>(item.source), cell_, "MineCellData");
            case Work::Resource:
                return EmitPiece(item, *static_cast<const MineResourceData*>(item.source), resource_,
                                 "MineResourceData");
        }
        // Reached only by a value that is no enumerator of Work.
        throw std::logic_error("unknown encoder step");
    }

    nrbf::ObjectHandle EmitSave(const Item& item) {
        library_ = NewObject();  // the library is numbered when the first object of the game is written
        // Comes after the library has its number, because NewClass copies library_ into the layout
        // and the member types.
        nrbf::ClassObject object = NewClass(saveClass_, item.id, "SaveObject", false, kSaveMembers);
        object.values.emplace_back(nrbf::Primitive::Int32(save_.Money));
        object.values.emplace_back(nrbf::Primitive::Int32(save_.Level));
        object.values.push_back(Schedule(Work::Levels, &save_));
        const nrbf::ObjectHandle handle = graph_.AddClass(std::move(object));
        // The entry carries the handle of the SaveObject record, which exists only after AddClass,
        // so it is added last.
        graph_.libraries.push_back({library_, std::string(kLibrary), handle});
        return handle;
    }

    nrbf::ObjectHandle EmitLevel(const Item& item) {
        const auto& level = *static_cast<const LevelData*>(item.source);
        nrbf::ClassObject object = NewClass(levelClass_, item.id, "LevelData", false, kLevelMembers);
        // Pushed strictly in the order of kLevelMembers; the groups below are its runs of integers
        // and floats, with the references in between.
        auto& v = object.values;
        for (std::int32_t value :
             {level.mergeLevel, level.incomeLevel, level.addMinerLevel, level.trolleyLevel,
              level.conveyorLevel, level.minersCount, level.mineIndex}) {
            v.emplace_back(nrbf::Primitive::Int32(value));
        }
        v.push_back(Schedule(Work::Miners, &level));
        for (float value : {level.currentY, level.currentBackgroundY, level.foregroundY, level.backgroundY,
                            level.conveyorRailsPosition, level.conveyorBucketsPosition,
                            level.conveyorCheckPositionsY, level.cameraPositionY}) {
            v.emplace_back(nrbf::Primitive::Single(value));
        }
        v.emplace_back(nrbf::Primitive::Int32(level.remainingCellsOnFloor));
        // The three lists are scheduled one after another and get consecutive ids. Their backing
        // arrays are numbered later, when the lists themselves are emitted.
        v.push_back(Schedule(Work::CellList, &level.cells));
        v.push_back(Schedule(Work::ResourceList, &level.dropedResources));
        v.push_back(Schedule(Work::ResourceList, &level.stackResources));
        return graph_.AddClass(std::move(object));
    }

    template <typename Piece>
    nrbf::ObjectHandle EmitList(const Item& item, const std::vector<Piece>& pieces) {
        constexpr bool cells = std::is_same_v<Piece, MineCellData>;
        // All cell lists share one class state and all resource lists the other, since the two
        // generic types have different names and need separate layouts.
        ClassState& state = cells ? cellList_ : resourceList_;
        const std::string name = ListName(cells ? "MineCellData" : "MineResourceData");
        nrbf::ClassObject object = NewClass(state, item.id, name.c_str(), true,
                                            cells ? std::span<const KnownMember>(kCellListMembers)
                                                  : std::span<const KnownMember>(kResourceListMembers));
        // An ordinary conditional, so both arms are compiled for both piece types; ScheduleItems
        // accepts either vector, and only the matching arm runs.
        object.values.push_back(
            cells ? ScheduleItems(pieces, Work::CellArray, Last::EmptyCells, emptyCells_)
                  : ScheduleItems(pieces, Work::ResourceArray, Last::EmptyResources, emptyResources_));
        const std::int32_t count = Count(pieces.size());
        object.values.emplace_back(nrbf::Primitive::Int32(count));
        object.values.emplace_back(nrbf::Primitive::Int32(count));  // _version: one per Add
        return graph_.AddClass(std::move(object));
    }

    template <typename Piece>
    nrbf::ObjectHandle EmitItems(const Item& item, const std::vector<Piece>* pieces, Work work,
                                 const char* element) {
        // No source means the shared empty array, which is written with length 0 and no elements.
        const std::int32_t count = pieces ? Count(pieces->size()) : 0;
        const std::int32_t capacity = Capacity(count);
        std::vector<nrbf::Value> elements;
        // The extra place is for the one entry that stands for all spare slots.
        elements.reserve(static_cast<std::size_t>(count) + 1);
        if (pieces) {
            for (const Piece& piece : *pieces) elements.push_back(Schedule(work, &piece));
        }
        const std::int32_t nulls = capacity - count;
        // Five pieces have capacity 8 and end in a run of 3 nulls, seven end in a single Null, and
        // eight have none.
        if (nulls == 1) {
            elements.emplace_back(nrbf::Null{});
        } else if (nulls > 1) {
            // The flag tells whether the run fits the short record, whose count is one byte: 257
            // pieces in 512 slots leave 255 and fit, while 513 in 1024 leave 511 and do not.
            elements.emplace_back(nrbf::NullRun{nulls, nulls <= 255});
        }
        return AddArray(item.id, capacity, element, std::move(elements));
    }

    template <typename Piece>
    nrbf::ObjectHandle EmitPiece(const Item& item, const Piece& piece, ClassState& state, const char* name) {
        // The piece got its id when its array was emitted, while its tag takes a number only now,
        // so tag ids lie beyond those of all pieces in the same array.
        nrbf::ClassObject object = NewClass(state, item.id, name, false, kPieceMembers);
        object.values.emplace_back(nrbf::Primitive::Single(piece.x));
        object.values.emplace_back(nrbf::Primitive::Single(piece.y));
        object.values.emplace_back(nrbf::Primitive::Single(piece.z));
        // An enum is a value type: written in place, numbered from the same counter but negated.
        nrbf::ClassObject tag = NewClass(poolTag_, -Next(), "PoolTag", false, kPoolTagMembers);
        tag.values.emplace_back(nrbf::Primitive::Int32(static_cast<std::int32_t>(piece.PoolTag)));
        // Nested puts the tag inside the piece, so it gets no queue entry. It is added to the
        // graph first because the piece needs its handle.
        object.values.emplace_back(nrbf::Nested{graph_.AddClass(std::move(tag))});
        return graph_.AddClass(std::move(object));
    }

    const SaveObject& save_;
    nrbf::Graph graph_;
    std::deque<Item> queue_;
    // Starts at 1, which lets 0 mean "no id yet" in the fields below.
    std::int32_t counter_ = 1;
    Last last_ = Last::Other;
    std::int32_t library_ = 0;
    // The ids of the two shared empty arrays, 0 until a first empty list needs one.
    std::int32_t emptyCells_ = 0;
    std::int32_t emptyResources_ = 0;
    // One state per class, so the first record of each describes the layout and later ones refer
    // back to it.
    ClassState saveClass_, levelClass_, miner_, cell_, resource_, poolTag_, cellList_, resourceList_;
};

}  // namespace

// Throws std::length_error if a list or the number of ids exceeds 32 bits, and std::logic_error if
// the writer rejects the graph. Callers must be ready for both.
std::vector<std::uint8_t> Encode(const SaveObject& save) {
    const nrbf::Graph graph = Encoder(save).Build();
    nrbf::WriteResult written = nrbf::Write(graph);
    if (!written.error.empty())
        throw std::logic_error("save encoding produced an unwritable graph: " + written.error);
    return std::move(written.bytes);
}

// Gives either a save or an error text. Exceptions derived from std::exception, such as a failed
// allocation or a value of the wrong variant type, are caught and reported the same way.
DecodeResult Decode(std::span<const std::uint8_t> bytes) {
    DecodeResult result;
    try {
        nrbf::ReadOptions options;
        // Lets the reader ask for member types when a class record does not state them; without
        // them it could not tell how the values that follow are laid out.
        options.memberTypes = KnownMemberTypes;
        nrbf::ReadResult read = nrbf::Read(bytes, options);
        if (!read.graph) {
            result.error = "malformed stream: " + read.error;
            return result;
        }
        // A miner, piece or level record takes more than one byte in the file, so a save that
        // shares no records stays within this budget. The graph belongs to read, which outlives
        // the decoder.
        Decoder decoder(*read.graph, bytes.size());
        result.save = decoder.Run();
        if (!result.save) result.error = std::move(decoder.error);
    } catch (const std::exception& e) {
        // Drops anything already stored, so a result with an error does not also carry a save.
        result.save.reset();
        result.error = std::string("reading the save failed: ") + e.what();
    }
    return result;
}

}  // namespace save_codec
