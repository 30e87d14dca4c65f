#include "economy/SaveObjectCodec.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "economy/SaveClasses.h"
#include "nrbf/ByteWriter.h"
#include "nrbf/Records.h"

namespace save_codec {
namespace {

using nrbf::BinaryType;
using namespace classes;

// ---------------------------------------------------------------------------------------------------------
// Encoding: the reference serializer's walk, step for step, written straight into bytes.
//
// It writes objects breadth first in the order they are first referred to. Ids come from one counter that
// also numbers the library and the in-place PoolTag records (negated), and it advances on every lookup of an
// object, even one that already has an id, unless that object was also the one looked up last. Only the
// shared empty backing arrays are ever looked up twice, so they are the only ones that need remembering.

std::uint8_t Tag(nrbf::RecordType type) {
    return static_cast<std::uint8_t>(type);
}

class Encoder {
  public:
    explicit Encoder(const SaveObject& save)
        : save_(save),
          cellListName_(ListName("MineCellData")),
          resourceListName_(ListName("MineResourceData")) {}

    std::vector<std::uint8_t> Run() {
        Plan();
        const std::int32_t root = NewObject();
        out_.U8(Tag(nrbf::RecordType::SerializedStreamHeader));
        out_.I32(root);
        out_.I32(-1);  // header id
        out_.I32(1);   // format version 1.0
        out_.I32(0);
        queue_.push_back({Work::Save, root, &save_});
        // Emitting an item queues the records it refers to, so the queue grows while it is walked.
        for (std::size_t next = 0; next < queue_.size(); ++next) {
            const Item item = queue_[next];
            Emit(item);
        }
        out_.U8(Tag(nrbf::RecordType::MessageEnd));
        return out_.Take();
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
        bool written = false;  // the first object of the class is written in full, later ones refer to it
        std::int32_t firstId = 0;
    };

    // Room for every record and queue entry up front: a piece, the bulk of a large save, takes 39 bytes
    // (its reference, its record and its PoolTag's).
    void Plan() {
        std::size_t records = 2;
        std::size_t pieces = 0;
        for (const LevelData& level : save_.levels) {
            records += 8 + level.miners.size();
            pieces += level.cells.size() + level.dropedResources.size() + level.stackResources.size();
        }
        queue_.reserve(records + pieces);
        out_.Reserve(4096 + 64 * records + 40 * pieces);
    }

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

    // A class record's header: the first of its class in full, later ones reusing it by id.
    void ClassRecord(ClassState& state, std::int32_t id, std::string_view name, bool system,
                     std::span<const KnownMember> members) {
        if (state.written) {
            out_.U8(Tag(nrbf::RecordType::ClassWithId));
            out_.I32(id);
            out_.I32(state.firstId);
            return;
        }
        WriteClassRecord(out_, id, name, system, members, library_);
        state.written = true;
        state.firstId = id;
    }

    // A single-dimension array of one of our classes; its elements follow.
    void ArrayRecord(std::int32_t id, std::int32_t length, std::string_view element) {
        out_.U8(Tag(nrbf::RecordType::BinaryArray));
        out_.I32(id);
        out_.U8(static_cast<std::uint8_t>(nrbf::BinaryArrayType::Single));
        out_.I32(1);  // rank
        out_.I32(length);
        out_.U8(static_cast<std::uint8_t>(BinaryType::Class));
        out_.String(element);
        out_.I32(library_);
    }

    void Reference(std::int32_t id) {
        out_.U8(Tag(nrbf::RecordType::MemberReference));
        out_.I32(id);
    }

    void Schedule(Work work, const void* source) {
        const std::int32_t id = NewObject();
        queue_.push_back({work, id, source});
        Reference(id);
    }

    template <typename Piece>
    void ScheduleItems(const std::vector<Piece>& pieces, Work array, Last empty, std::int32_t& emptyId) {
        if (!pieces.empty()) return Schedule(array, &pieces);
        bool isNew = false;
        const std::int32_t id = Shared(empty, emptyId, isNew);
        if (isNew) queue_.push_back({array, id, nullptr});
        Reference(id);
    }

    void Emit(const Item& item) {
        switch (item.work) {
            case Work::Save:
                return EmitSave(item);
            case Work::Levels:
                ArrayRecord(item.id, Count(save_.levels.size()), "LevelData");
                for (const LevelData& level : save_.levels) Schedule(Work::Level, &level);
                return;
            case Work::Level:
                return EmitLevel(item);
            case Work::Miners: {
                const auto& miners = static_cast<const LevelData*>(item.source)->miners;
                ArrayRecord(item.id, Count(miners.size()), "MinerData");
                for (const MinerData& miner : miners) Schedule(Work::Miner, &miner);
                return;
            }
            case Work::Miner:
                ClassRecord(miner_, item.id, "MinerData", false, kMinerMembers);
                out_.I32(static_cast<const MinerData*>(item.source)->level);
                return;
            case Work::CellList:
                return EmitList(item, *static_cast<const std::vector<MineCellData>*>(item.source));
            case Work::ResourceList:
                return EmitList(item, *static_cast<const std::vector<MineResourceData>*>(item.source));
            case Work::CellArray:
                return EmitItems(static_cast<const std::vector<MineCellData>*>(item.source), item.id,
                                 Work::Cell, "MineCellData");
            case Work::ResourceArray:
                return EmitItems(static_cast<const std::vector<MineResourceData>*>(item.source), item.id,
                                 Work::Resource, "MineResourceData");
            case Work::Cell:
                return EmitPiece(item, *static_cast<const MineCellData*>(item.source), cell_, "MineCellData");
            case Work::Resource:
                return EmitPiece(item, *static_cast<const MineResourceData*>(item.source), resource_,
                                 "MineResourceData");
        }
        throw std::logic_error("unknown encoder step");
    }

    void EmitSave(const Item& item) {
        library_ = NewObject();  // the library is numbered when the first object of the game is written
        out_.U8(Tag(nrbf::RecordType::BinaryLibrary));
        out_.I32(library_);
        out_.String(kLibrary);
        ClassRecord(saveClass_, item.id, "SaveObject", false, kSaveMembers);
        out_.I32(save_.Money);
        out_.I32(save_.Level);
        Schedule(Work::Levels, &save_);
    }

    void EmitLevel(const Item& item) {
        const auto& level = *static_cast<const LevelData*>(item.source);
        ClassRecord(levelClass_, item.id, "LevelData", false, kLevelMembers);
        for (std::int32_t value :
             {level.mergeLevel, level.incomeLevel, level.addMinerLevel, level.trolleyLevel,
              level.conveyorLevel, level.minersCount, level.mineIndex}) {
            out_.I32(value);
        }
        Schedule(Work::Miners, &level);
        for (float value : {level.currentY, level.currentBackgroundY, level.foregroundY, level.backgroundY,
                            level.conveyorRailsPosition, level.conveyorBucketsPosition,
                            level.conveyorCheckPositionsY, level.cameraPositionY}) {
            out_.F32(value);
        }
        out_.I32(level.remainingCellsOnFloor);
        Schedule(Work::CellList, &level.cells);
        Schedule(Work::ResourceList, &level.dropedResources);
        Schedule(Work::ResourceList, &level.stackResources);
    }

    template <typename Piece>
    void EmitList(const Item& item, const std::vector<Piece>& pieces) {
        if constexpr (std::is_same_v<Piece, MineCellData>) {
            ClassRecord(cellList_, item.id, cellListName_, true, kCellListMembers);
            ScheduleItems(pieces, Work::CellArray, Last::EmptyCells, emptyCells_);
        } else {
            ClassRecord(resourceList_, item.id, resourceListName_, true, kResourceListMembers);
            ScheduleItems(pieces, Work::ResourceArray, Last::EmptyResources, emptyResources_);
        }
        const std::int32_t count = Count(pieces.size());
        out_.I32(count);
        out_.I32(count);  // _version: one per Add
    }

    template <typename Piece>
    void EmitItems(const std::vector<Piece>* pieces, std::int32_t id, Work work, std::string_view element) {
        const std::int32_t count = pieces ? Count(pieces->size()) : 0;
        const std::int32_t capacity = Capacity(count);
        ArrayRecord(id, capacity, element);
        if (pieces) {
            for (const Piece& piece : *pieces) Schedule(work, &piece);
        }
        const std::int32_t nulls = capacity - count;
        if (nulls == 1) {
            out_.U8(Tag(nrbf::RecordType::ObjectNull));
        } else if (nulls > 1 && nulls <= 255) {
            out_.U8(Tag(nrbf::RecordType::ObjectNullMultiple256));
            out_.U8(static_cast<std::uint8_t>(nulls));
        } else if (nulls > 255) {
            out_.U8(Tag(nrbf::RecordType::ObjectNullMultiple));
            out_.I32(nulls);
        }
    }

    template <typename Piece>
    void EmitPiece(const Item& item, const Piece& piece, ClassState& state, std::string_view name) {
        ClassRecord(state, item.id, name, false, kPieceMembers);
        out_.F32(piece.x);
        out_.F32(piece.y);
        out_.F32(piece.z);
        // An enum is a value type: written in place, numbered from the same counter but negated.
        ClassRecord(poolTag_, -Next(), "PoolTag", false, kPoolTagMembers);
        out_.I32(static_cast<std::int32_t>(piece.PoolTag));
    }

    const SaveObject& save_;
    const std::string cellListName_;
    const std::string resourceListName_;
    nrbf::ByteWriter out_;
    std::vector<Item> queue_;
    std::int32_t counter_ = 1;
    Last last_ = Last::Other;
    std::int32_t library_ = 0;
    std::int32_t emptyCells_ = 0;
    std::int32_t emptyResources_ = 0;
    ClassState saveClass_, levelClass_, miner_, cell_, resource_, poolTag_, cellList_, resourceList_;
};

}  // namespace

std::vector<std::uint8_t> Encode(const SaveObject& save) {
    return Encoder(save).Run();
}

}  // namespace save_codec
