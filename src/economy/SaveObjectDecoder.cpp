/*
 * Turns the bytes of a save into a SaveObject, trying an exact-match reader first and a general
 * object-graph reader when that one declines. On the graph path a Decoder first gives a Kind to
 * each class layout and array and tests the values they hold, then walks from the root and copies
 * records into plain structs. The walk reads numbers without testing them again, so it relies on
 * the first phase having passed. Failures travel up as false, null or an empty optional, while the
 * reason waits in `error`. The walk also spends from a record budget equal to the file's size in
 * bytes.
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

#include "economy/CellLimits.h"
#include "economy/PieceLimits.h"
#include "economy/SaveClasses.h"
#include "nrbf/Graph.h"
#include "nrbf/StreamReader.h"

namespace save_codec {
namespace {

using nrbf::BinaryType;
using nrbf::MemberType;
using nrbf::PrimitiveType;
using namespace classes;

// ---------------------------------------------------------------------------------------------------------
// Decoding

class Decoder {
  public:
    // Keeps a reference to the graph, which must outlive the Decoder. `budget` is the number of
    // records the walk may produce; DecodeGraph passes the stream's byte count.
    Decoder(const nrbf::Graph& graph, std::size_t budget) : graph_(graph), budget_(budget) {}

    // Meant for one call per Decoder: the spent budget, the memo and the first error are not
    // reset. On an empty result `error` says why.
    std::optional<SaveObject> Run() {
        // The order matters: CheckValues asks KindOf, which reads the tables the two Classify
        // passes fill. These passes cover the whole graph, so a bad record refuses the save even
        // when the root never reaches it.
        if (!ClassifyLayouts() || !ClassifyArrays() || !CheckValues() || !CheckNoStrings())
            return std::nullopt;
        // The root id comes from the stream's header and may name no object, or one of another
        // kind, so both are tested before its index is used on the class table.
        const auto root = graph_.Find(graph_.header.rootId);
        if (!root || KindOf(*root) != Kind::Save) {
            Fail(std::string("the root object is ") + (root ? KindName(KindOf(*root)) : "missing") +
                 ", not a SaveObject");
            return std::nullopt;
        }
        // KindOf gave Kind::Save, which only a class record can have, so the index is one into
        // `classes`.
        return DecodeSave(graph_.classes[root->index]);
    }

    std::string error;

  private:
    // What ClassifyLayouts learned about one class layout of the stream; layouts_ holds these at
    // the same indices as graph_.layouts.
    struct LayoutInfo {
        Kind kind = Kind::Unknown;
        // Lets the decoder use fixed member numbers whatever order the stream has. If a SaveObject
        // is written as Level, Money, levels, then slot[0] (Money) is 1, slot[1] (Level) is 0 and
        // slot[2] is 2.
        std::array<std::uint32_t, kMaxMembers> slot{};  // our member index → index in the record
    };

    // Returns false so that a check can end with `return Fail(...)`. The first message wins: it
    // comes from the innermost check, and callers that merely pass the failure on cannot blur it.
    bool Fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }

    // Accepts a layout only when its class is known and its member names are exactly the known
    // set, in any order. Layouts that no object uses are held to the same rule.
    bool ClassifyLayouts() {
        layouts_.resize(graph_.layouts.size());
        for (std::size_t i = 0; i < graph_.layouts.size(); ++i) {
            const nrbf::ClassLayout& layout = graph_.layouts[i];
            // A layout without a library id is a system class; ClassKind gets null for the library
            // then, and decides from the name and that absence.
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
                // A linear search for our number of this member; k reaching the size of the list
                // means the name is not one of ours.
                std::size_t k = 0;
                while (k < known.members.size() && known.members[k].name != layout.memberNames[m]) ++k;
                if (k == known.members.size()) {
                    return Fail(std::string("class ") + KindName(kind) + " has unexpected member '" +
                                layout.memberNames[m] + "'");
                }
                // A repeated name would overwrite the slot found first, leaving one of the two
                // values unread.
                if (seen[k]) {
                    return Fail(std::string("class ") + KindName(kind) + " names member '" +
                                layout.memberNames[m] + "' twice");
                }
                seen[k] = true;
                info.slot[k] = static_cast<std::uint32_t>(m);
                // MS-NRBF class records may leave out their member types. There is nothing to
                // compare then, and CheckValues still tests what the members actually hold.
                if (layout.typesInStream && !TypeMatches(known.members[k], layout.memberTypes[m])) {
                    return Fail(std::string("member ") + KindName(kind) + "." + layout.memberNames[m] +
                                " has the wrong type");
                }
            }
            // With unknown and repeated names refused above, this leaves a one-to-one match, so
            // each slot that Member reads for this kind was really set.
            for (std::size_t k = 0; k < known.members.size(); ++k) {
                if (!seen[k]) {
                    return Fail(std::string("class ") + KindName(kind) + " lacks member '" +
                                std::string(known.members[k].name) + "'");
                }
            }
        }
        return true;
    }

    // Compares the type the stream declares for a member with the one we know. It looks at the
    // declaration alone; CheckNumber and CheckTarget look at the values.
    bool TypeMatches(const KnownMember& member, const MemberType& type) const {
        // A member declared Object may hold any record (a boxed number, a class or an array record, a string,
        // a null): what it holds is checked with the values, and only what does not fit the member is
        // refused.
        if (type.type == BinaryType::Object) return true;
        switch (member.shape) {
            case Shape::Int32:
                return type.type == BinaryType::Primitive && type.primitive == PrimitiveType::Int32;
            case Shape::Single:
                return type.type == BinaryType::Primitive && type.primitive == PrimitiveType::Single;
            case Shape::Record:
                break;
        }
        // Stays null for a type that is not a Class or whose library id is unknown, and the tests
        // below then fail on it, except for a list declared as a system class.
        const nrbf::Library* library =
            type.type == BinaryType::Class ? graph_.FindLibrary(type.libraryId) : nullptr;
        // A list is a framework type, so it can be declared as a system class with no library, or
        // as a class that names the core library. Both spellings are taken.
        if (IsList(member.target)) {
            if (type.type == BinaryType::SystemClass) return ListKind(type.className) == member.target;
            return library && IsCoreLibrary(library->name) && ListKind(type.className) == member.target;
        }
        // Arrays of save classes come through here too: their declared type is a Class with the
        // array's own type name.
        return library && IsGameLibrary(library->name) && type.className == member.typeName;
    }

    // After the values, so that a string a member holds is named by that member.
    bool CheckNoStrings() {
        if (!graph_.strings.empty()) return Fail("the stream holds a string, which no save class has");
        return true;
    }

    // Gives each array of the graph a Kind. An object[] becomes AnyArray, whose contents are
    // judged element by element; arrays of primitives or strings match no branch and are refused.
    bool ClassifyArrays() {
        arrays_.resize(graph_.arrays.size());
        for (std::size_t i = 0; i < graph_.arrays.size(); ++i) {
            const nrbf::ArrayObject& array = graph_.arrays[i];
            Kind kind = Kind::Unknown;
            if (array.record == nrbf::RecordType::ArraySingleObject) {
                kind = Kind::AnyArray;
            } else if (array.record == nrbf::RecordType::BinaryArray) {
                // An array with an explicit lower bound of 0 is the same as a plain one. A lower
                // bound of 1, a second dimension or a jagged array is refused, since the walk
                // counts slots from 0 along lengths[0].
                const bool single = array.shape == nrbf::BinaryArrayType::Single ||
                                    (array.shape == nrbf::BinaryArrayType::SingleOffset &&
                                     array.lowerBounds.size() == 1 && array.lowerBounds[0] == 0);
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
            if (kind == Kind::Unknown) {
                return Fail("array " + std::to_string(array.id) + " is not an array of a save class");
            }
            arrays_[i] = kind;
        }
        return true;
    }

    // Valid only once layouts_ and arrays_ are filled. A string has no kind here, so it matches no
    // kind a caller asks for.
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
    // or not; nulls are judged where they are used. `owner` is the class or array the value is in, `member`
    // the member's name (empty for an array element).
    bool CheckTarget(const nrbf::Value& value, Kind expected, Kind owner, std::string_view member = {}) {
        if (std::holds_alternative<nrbf::Null>(value) || std::holds_alternative<nrbf::NullRun>(value))
            return true;
        // Built only on failure: this runs for every record of the file.
        auto whereText = [&] {
            return member.empty() ? std::string(KindName(owner))
                                  : std::string("member ") + KindName(owner) + "." + std::string(member);
        };
        // Nulls have already returned, so a value that resolves to no object is a number sitting
        // where a record belongs.
        const auto target = graph_.Resolve(value);
        if (!target) {
            const nrbf::Primitive* primitive = PrimitiveOf(value);
            return Fail(whereText() + " holds " +
                        (primitive ? std::string("a boxed ") + nrbf::PrimitiveTypeName(primitive->type)
                                   : std::string("a primitive")) +
                        " where a " + KindName(expected) + " belongs");
        }
        if (target->kind == nrbf::ObjectKind::String)
            return Fail(whereText() + " holds a string where a " + KindName(expected) + " belongs");
        const Kind actual = KindOf(*target);
        // An object[] may stand in for a typed array. ElementKindOf limits this to expected kinds
        // that are arrays, so an object[] cannot pass for a list or a single record.
        const bool anyArrayFits = actual == Kind::AnyArray && ElementKindOf(expected) != Kind::Unknown;
        // CheckValues passes AnyArray as the expected kind for the elements of an object[]. The
        // four record kinds kept in arrays are let in; whether one suits the place where the array
        // is used is settled later by RequireClass.
        const bool anyElementFits =
            expected == Kind::AnyArray && (actual == Kind::Level || actual == Kind::Miner ||
                                           actual == Kind::Cell || actual == Kind::Resource);
        if (actual == expected || anyArrayFits || anyElementFits) return true;
        return Fail(whereText() + " refers to a " + KindName(actual) + " where a " + KindName(expected) +
                    " belongs");
    }

    // The primitive a number member holds, written raw or boxed; null when it holds anything else.
    static const nrbf::Primitive* PrimitiveOf(const nrbf::Value& value) {
        if (const auto* raw = std::get_if<nrbf::Primitive>(&value)) return raw;
        if (const auto* boxed = std::get_if<nrbf::Typed>(&value)) return &boxed->value;
        return nullptr;
    }

    // The type must match exactly and nothing is converted: an Int32 in a Single member is
    // refused, and so is a null.
    bool CheckNumber(const nrbf::Value& value, Shape shape, Kind kind, std::string_view member) {
        const PrimitiveType wanted = shape == Shape::Int32 ? PrimitiveType::Int32 : PrimitiveType::Single;
        const nrbf::Primitive* primitive = PrimitiveOf(value);
        if (primitive && primitive->type == wanted) return true;
        return Fail(std::string("member ") + KindName(kind) + "." + std::string(member) + " holds " +
                    (primitive ? std::string("a boxed ") + nrbf::PrimitiveTypeName(primitive->type)
                               : std::string("no number")) +
                    " where a " + nrbf::PrimitiveTypeName(wanted) + " belongs");
    }

    // Once this has passed, number members hold a number of their declared type and record members
    // hold null or a record that fits. Int, Float and RequireArray lean on that.
    bool CheckValues() {
        for (const nrbf::ClassObject& object : graph_.classes) {
            const LayoutInfo& info = layouts_[object.layout];
            const KnownClass& known = KnownClassOf(info.kind);
            for (std::size_t k = 0; k < known.members.size(); ++k) {
                const KnownMember& member = known.members[k];
                if (member.shape != Shape::Record) {
                    if (!CheckNumber(object.values[info.slot[k]], member.shape, info.kind, member.name))
                        return false;
                    continue;
                }
                if (!CheckTarget(object.values[info.slot[k]], member.target, info.kind, member.name))
                    return false;
            }
        }
        for (std::size_t i = 0; i < graph_.arrays.size(); ++i) {
            // A typed array expects its own element kind. An object[] declares none, so AnyArray
            // is passed as the mark that CheckTarget understands.
            const Kind element = arrays_[i] == Kind::AnyArray ? Kind::AnyArray : ElementKindOf(arrays_[i]);
            for (const nrbf::Value& value : graph_.arrays[i].elements) {
                if (!CheckTarget(value, element, arrays_[i])) return false;
            }
        }
        return true;
    }

    // Shared records are copied wherever they are used; the copies may not outgrow the file itself, or a
    // small file could ask for an unbounded amount of memory.
    bool Spend(std::size_t count) {
        // spent_ never exceeds budget_, so the subtraction cannot wrap, whereas spent_ + count
        // could. With a budget of 100 and 98 spent, 2 more records pass and 3 fail.
        if (count > budget_ - spent_)
            return Fail("shared records expand the save far beyond the file's size");
        spent_ += count;
        return true;
    }

    // `k` is our member number, its place in the known class's member list, and not the position
    // in the stream. The numbers used in the Decode methods must follow that list's order.
    const nrbf::Value& Member(const nrbf::ClassObject& object, std::size_t k) const {
        return object.values[layouts_[object.layout].slot[k]];
    }
    // Dereferences without a test, as does Float: CheckNumber has shown that a number of the right
    // type is there. Neither may be called before CheckValues has passed.
    std::int32_t Int(const nrbf::ClassObject& object, std::size_t k) const {
        return PrimitiveOf(Member(object, k))->AsInt32();
    }
    float Float(const nrbf::ClassObject& object, std::size_t k) const {
        return PrimitiveOf(Member(object, k))->AsSingle();
    }

    // The record a value stands for, which must be there and of the given kind (types were checked before,
    // except what an object[] holds).
    const nrbf::ClassObject* RequireClass(const nrbf::Value& value, Kind kind, const char* what) {
        const auto target = graph_.Resolve(value);
        // CheckTarget refused primitives in this place, so an empty result now means null.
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
    // Checks only that an array is there. Its kind was matched by CheckTarget, and its elements go
    // through RequireClass as they are read.
    const nrbf::ArrayObject* RequireArray(const nrbf::Value& value, const char* what) {
        const auto target = graph_.Resolve(value);
        if (!target || target->kind != nrbf::ObjectKind::Array) {
            Fail(std::string("null where ") + what + " is required");
            return nullptr;
        }
        return &graph_.arrays[target->index];
    }

    // Calls `each` for the records among the first `count` slots. The first `required` slots must hold
    // records; nulls after them are skipped.
    template <typename Each>
    bool ForEachRecord(const nrbf::ArrayObject& array, std::int64_t count, const char* what,
                       std::int64_t required, Each&& each) {
        std::int64_t slot = 0;
        for (const nrbf::Value& value : array.elements) {
            if (slot >= count) break;
            // One element can stand for a run of nulls, so slots are counted apart from elements.
            // With 6 required of 8 slots, six records and then a run of 2 pass, while two records
            // and then a run of 6 fail at slot 2.
            const std::int64_t slots = nrbf::SlotCount(value);
            if (std::holds_alternative<nrbf::Null>(value) || std::holds_alternative<nrbf::NullRun>(value)) {
                if (slot < required) return Fail(std::string("null where a ") + what + " is required");
                slot += slots;
                continue;
            }
            if (!each(value)) return false;
            ++slot;
        }
        return true;
    }
    // The strict form, with no null allowed among the first `count` slots; miners and list items
    // use it.
    template <typename Each>
    bool ForEachRecord(const nrbf::ArrayObject& array, std::int64_t count, const char* what, Each&& each) {
        return ForEachRecord(array, count, what, count, std::forward<Each>(each));
    }

    std::optional<SaveObject> DecodeSave(const nrbf::ClassObject& object) {
        SaveObject save;
        save.Money = Int(object, 0);
        save.Level = Int(object, 1);
        const nrbf::ArrayObject* levels = RequireArray(Member(object, 2), "the levels array");
        if (!levels) return std::nullopt;
        // Reserves by the elements present and not by the declared length, which a single run of
        // nulls can make huge.
        save.levels.reserve(std::min(levels->elements.size(), budget_));
        const bool ok =
            // The game plays the first six; slots after them may be empty.
            ForEachRecord(*levels, levels->lengths[0], "LevelData", SaveObject::kMineCount,
                          [&](const nrbf::Value& value) {
                              const nrbf::ClassObject* level = RequireClass(value, Kind::Level, "LevelData");
                              if (!level) return false;
                              // RequireClass has just resolved this value to a class record, so
                              // the handle is there and its index identifies the mine record among
                              // `classes`.
                              const auto handle = *graph_.Resolve(value);
                              auto memo = levelMemo_.find(handle.index);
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

    // Must count exactly what DecodeLevel and DecodeList spend: one for the mine and one for each
    // miner, cell and piece. A mine with 2 miners, 30 cells, 4 loose and 3 stacked pieces costs 1
    // + 2 + 30 + 4 + 3 = 40.
    static std::size_t Size(const LevelData& level) {
        return 1 + level.miners.size() + level.cells.size() + level.dropedResources.size() +
               level.stackResources.size();
    }

    std::optional<LevelData> DecodeLevel(const nrbf::ClassObject& object) {
        // Charged before anything is built. The miners and the list items are charged one by one
        // as they are reached, so the walk stops at the record that goes over.
        if (!Spend(1)) return std::nullopt;
        LevelData level;
        level.mergeLevel = Int(object, 0);
        level.incomeLevel = Int(object, 1);
        level.addMinerLevel = Int(object, 2);
        level.trolleyLevel = Int(object, 3);
        level.conveyorLevel = Int(object, 4);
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
                if (!miner || !Spend(1)) return false;
                level.miners.emplace_back(Int(*miner, 0));
                return true;
            });
        // The three lists are read in turn and the first failure ends the mine. No partly filled
        // LevelData gets out, because the caller receives nothing.
        if (!minersOk || !DecodeList(Member(object, 17), Kind::CellList, level.cells) ||
            !DecodeList(Member(object, 18), Kind::ResourceList, level.dropedResources) ||
            !DecodeList(Member(object, 19), Kind::ResourceList, level.stackResources)) {
            return std::nullopt;
        }
        return level;
    }

    // Reads a list record, made of a backing array (member 0) and a count (member 1), into `out`.
    // Cells and resources share this code because both have x, y, z and a tag as members 0 to 3.
    template <typename Piece>
    bool DecodeList(const nrbf::Value& value, Kind listKind, std::vector<Piece>& out) {
        const nrbf::ClassObject* list = RequireClass(value, listKind, KindName(listKind));
        if (!list) return false;
        const std::int32_t size = Int(*list, 1);
        const nrbf::ArrayObject* items = RequireArray(Member(*list, 0), "a list's backing array");
        if (!items) return false;
        // A backing array may be longer than its list: a count of 5 over 8 slots is fine, and
        // slots 5 to 7 are not read. A negative count has to be refused here, before the cast to
        // size_t below would turn it into a huge one.
        if (size < 0 || size > items->lengths[0]) {
            return Fail(std::string(KindName(listKind)) + " counts " + std::to_string(size) +
                        " items in a backing array of " + std::to_string(items->lengths[0]));
        }
        const Kind pieceKind = listKind == Kind::CellList ? Kind::Cell : Kind::Resource;
        // Before anything is allocated for them.
        const bool cells = listKind == Kind::CellList;
        // Loose and stacked pieces are each held to kMaxLoose, list by list and not as a sum.
        const std::size_t most = cells ? CellLimits::kMaxCells : PieceLimits::kMaxLoose;
        if (static_cast<std::size_t>(size) > most) {
            return Fail(std::string("a mine record holds ") + std::to_string(size) +
                        (cells ? " cells" : " pieces") + ", more than the " + std::to_string(most) +
                        " a mine keeps");
        }
        out.reserve(std::min(static_cast<std::size_t>(size), items->elements.size()));
        return ForEachRecord(*items, size, KindName(pieceKind), [&](const nrbf::Value& element) {
            const nrbf::ClassObject* piece = RequireClass(element, pieceKind, KindName(pieceKind));
            if (!piece || !Spend(1)) return false;
            // The tag is a record of its own, whose member 0 holds the number. Several pieces may
            // refer to one tag record; reading it costs no budget, as nothing is kept but the
            // number.
            const nrbf::ClassObject* tag = RequireClass(Member(*piece, 3), Kind::PoolTag, "PoolTag");
            if (!tag) return false;
            Piece decoded;
            decoded.x = Float(*piece, 0);
            decoded.y = Float(*piece, 1);
            decoded.z = Float(*piece, 2);
            // The number is cast as it stands; no range is tested at this point.
            decoded.PoolTag = static_cast<::PoolTag>(Int(*tag, 0));
            out.push_back(decoded);
            return true;
        });
    }

    const nrbf::Graph& graph_;
    // The most records the walk may produce, repeats included.
    const std::size_t budget_;
    std::size_t spent_ = 0;
    std::vector<LayoutInfo> layouts_;
    // One Kind per entry of graph_.arrays, at the same index.
    std::vector<Kind> arrays_;
    // Mines already decoded, keyed by their index in graph_.classes, so that a record used in
    // several slots is walked once.
    std::unordered_map<std::uint32_t, LevelData> levelMemo_;
};

}  // namespace

// An empty result from the fast reader has two meanings, told apart by `refusal`: with a reason
// the stream is refused at once, without one it may still be a valid encoding in another layout
// and goes to the graph reader.
DecodeResult Decode(std::span<const std::uint8_t> bytes) {
    std::string refusal;
    if (std::optional<SaveObject> save = DecodeAsWritten(bytes, &refusal)) return {std::move(save), {}};
    if (!refusal.empty()) return {std::nullopt, std::move(refusal)};
    return DecodeGraph(bytes);
}

// Keeps exceptions derived from std::exception from reaching the caller, such as a failed
// allocation; they become an error text like other refusals.
DecodeResult DecodeGraph(std::span<const std::uint8_t> bytes) {
    DecodeResult result;
    try {
        nrbf::ReadOptions options;
        options.memberTypes = KnownMemberTypes;
        nrbf::ReadResult read = nrbf::Read(bytes, options);
        if (!read.graph) {
            result.error = "malformed stream: " + read.error;
            return result;
        }
        // The decoder refers to the graph inside `read`, while the save it returns is made of
        // copies and can outlive both.
        Decoder decoder(*read.graph, bytes.size());
        result.save = decoder.Run();
        if (!result.save) result.error = std::move(decoder.error);
    } catch (const std::exception& e) {
        // Keeps the promise of DecodeResult that a failed read carries no save, wherever the
        // exception came from.
        result.save.reset();
        result.error = std::string("reading the save failed: ") + e.what();
    }
    return result;
}

}  // namespace save_codec
