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

#include "economy/SaveClasses.h"
#include "nrbf/Graph.h"
#include "nrbf/StreamWriter.h"

namespace save_codec {
namespace {

using nrbf::BinaryType;
using nrbf::MemberType;
using nrbf::PrimitiveType;
using namespace classes;

// ---------------------------------------------------------------------------------------------------------
// Encoding: the reference serializer's walk, step for step.
//
// It writes objects breadth first in the order they are first referred to. Ids come from one counter that
// also numbers the library and the in-place PoolTag records (negated), and it advances on every lookup of an
// object, even one that already has an id, unless that object was also the one looked up last. Only the
// shared empty backing arrays are ever looked up twice, so they are the only ones that need remembering.

class Encoder {
  public:
    explicit Encoder(const SaveObject& save) : save_(save) {}

    nrbf::Graph Build() {
        graph_.header.rootId = NewObject();
        queue_.push_back({Work::Save, graph_.header.rootId, &save_});
        while (!queue_.empty()) {
            const Item item = queue_.front();
            queue_.pop_front();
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
    struct Item {
        Work work;
        std::int32_t id;
        const void* source;  // the C++ object this record is written from; null for the shared empty arrays
    };
    enum class Last : std::uint8_t { Other, EmptyCells, EmptyResources };

    struct ClassState {
        std::optional<std::uint32_t> layout;
        std::int32_t firstId = 0;
    };

    std::int32_t Next() {
        if (counter_ == std::numeric_limits<std::int32_t>::max())
            throw std::length_error("save has too many objects");
        return counter_++;
    }
    std::int32_t NewObject() {
        last_ = Last::Other;
        return Next();
    }
    // An object that may have been looked up before; true in `isNew` when this gave it its id.
    std::int32_t Shared(Last which, std::int32_t& id, bool& isNew) {
        isNew = false;
        if (last_ == which) return id;
        const std::int32_t next = Next();
        last_ = which;
        if (id == 0) {
            id = next;
            isNew = true;
        }
        return id;
    }

    static std::int32_t Count(std::size_t size) {
        if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
            throw std::length_error("save list too long for the file format");
        }
        return static_cast<std::int32_t>(size);
    }

    // A List<T> filled by Add alone: no storage while empty, then 4, doubling, capped at the largest array.
    static std::int32_t Capacity(std::int32_t count) {
        if (count == 0) return 0;
        constexpr std::int64_t kMaxArrayLength = 0x7FEFFFFF;
        std::int64_t capacity = 4;
        while (capacity < count) capacity *= 2;
        if (capacity > kMaxArrayLength) capacity = kMaxArrayLength;
        if (capacity < count) capacity = count;
        return static_cast<std::int32_t>(capacity);
    }

    // A class record: the first of its class in full, later ones reusing it by id.
    nrbf::ClassObject NewClass(ClassState& state, std::int32_t id, const char* name, bool system,
                               std::span<const KnownMember> members) {
        nrbf::ClassObject object;
        object.id = id;
        if (state.layout) {
            object.layout = *state.layout;
            object.metadataId = state.firstId;
        } else {
            nrbf::ClassLayout layout;
            layout.name = name;
            if (!system) layout.libraryId = library_;
            for (const KnownMember& member : members) {
                layout.memberNames.emplace_back(member.name);
                layout.memberTypes.push_back(TypeOf(member, library_));
            }
            state.layout = graph_.AddLayout(std::move(layout));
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
        array.lengths = {length};
        array.elementType = MemberType::Class(element, library_);
        array.elements = std::move(elements);
        return graph_.AddArray(std::move(array));
    }

    nrbf::Value Schedule(Work work, const void* source) {
        const std::int32_t id = NewObject();
        queue_.push_back({work, id, source});
        return nrbf::Reference{id};
    }

    template <typename Piece>
    nrbf::Value ScheduleItems(const std::vector<Piece>& pieces, Work array, Last empty,
                              std::int32_t& emptyId) {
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
        throw std::logic_error("unknown encoder step");
    }

    nrbf::ObjectHandle EmitSave(const Item& item) {
        library_ = NewObject();  // the library is numbered when the first object of the game is written
        nrbf::ClassObject object = NewClass(saveClass_, item.id, "SaveObject", false, kSaveMembers);
        object.values.emplace_back(nrbf::Primitive::Int32(save_.Money));
        object.values.emplace_back(nrbf::Primitive::Int32(save_.Level));
        object.values.push_back(Schedule(Work::Levels, &save_));
        const nrbf::ObjectHandle handle = graph_.AddClass(std::move(object));
        graph_.libraries.push_back({library_, std::string(kLibrary), handle});
        return handle;
    }

    nrbf::ObjectHandle EmitLevel(const Item& item) {
        const auto& level = *static_cast<const LevelData*>(item.source);
        nrbf::ClassObject object = NewClass(levelClass_, item.id, "LevelData", false, kLevelMembers);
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
        v.push_back(Schedule(Work::CellList, &level.cells));
        v.push_back(Schedule(Work::ResourceList, &level.dropedResources));
        v.push_back(Schedule(Work::ResourceList, &level.stackResources));
        return graph_.AddClass(std::move(object));
    }

    template <typename Piece>
    nrbf::ObjectHandle EmitList(const Item& item, const std::vector<Piece>& pieces) {
        constexpr bool cells = std::is_same_v<Piece, MineCellData>;
        ClassState& state = cells ? cellList_ : resourceList_;
        const std::string name = ListName(cells ? "MineCellData" : "MineResourceData");
        nrbf::ClassObject object = NewClass(state, item.id, name.c_str(), true,
                                            cells ? std::span<const KnownMember>(kCellListMembers)
                                                  : std::span<const KnownMember>(kResourceListMembers));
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
        const std::int32_t count = pieces ? Count(pieces->size()) : 0;
        const std::int32_t capacity = Capacity(count);
        std::vector<nrbf::Value> elements;
        elements.reserve(static_cast<std::size_t>(count) + 1);
        if (pieces) {
            for (const Piece& piece : *pieces) elements.push_back(Schedule(work, &piece));
        }
        const std::int32_t nulls = capacity - count;
        if (nulls == 1) {
            elements.emplace_back(nrbf::Null{});
        } else if (nulls > 1) {
            elements.emplace_back(nrbf::NullRun{nulls, nulls <= 255});
        }
        return AddArray(item.id, capacity, element, std::move(elements));
    }

    template <typename Piece>
    nrbf::ObjectHandle EmitPiece(const Item& item, const Piece& piece, ClassState& state, const char* name) {
        nrbf::ClassObject object = NewClass(state, item.id, name, false, kPieceMembers);
        object.values.emplace_back(nrbf::Primitive::Single(piece.x));
        object.values.emplace_back(nrbf::Primitive::Single(piece.y));
        object.values.emplace_back(nrbf::Primitive::Single(piece.z));
        // An enum is a value type: written in place, numbered from the same counter but negated.
        nrbf::ClassObject tag = NewClass(poolTag_, -Next(), "PoolTag", false, kPoolTagMembers);
        tag.values.emplace_back(nrbf::Primitive::Int32(static_cast<std::int32_t>(piece.PoolTag)));
        object.values.emplace_back(nrbf::Nested{graph_.AddClass(std::move(tag))});
        return graph_.AddClass(std::move(object));
    }

    const SaveObject& save_;
    nrbf::Graph graph_;
    std::deque<Item> queue_;
    std::int32_t counter_ = 1;
    Last last_ = Last::Other;
    std::int32_t library_ = 0;
    std::int32_t emptyCells_ = 0;
    std::int32_t emptyResources_ = 0;
    ClassState saveClass_, levelClass_, miner_, cell_, resource_, poolTag_, cellList_, resourceList_;
};

}  // namespace

std::vector<std::uint8_t> Encode(const SaveObject& save) {
    const nrbf::Graph graph = Encoder(save).Build();
    nrbf::WriteResult written = nrbf::Write(graph);
    if (!written.error.empty())
        throw std::logic_error("save encoding produced an unwritable graph: " + written.error);
    return std::move(written.bytes);
}

}  // namespace save_codec
