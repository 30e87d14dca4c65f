#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "economy/CellLimits.h"
#include "economy/PieceLimits.h"
#include "economy/SaveClasses.h"
#include "economy/SaveObjectCodec.h"
#include "nrbf/ByteReader.h"
#include "nrbf/ByteWriter.h"
#include "nrbf/Records.h"

namespace save_codec {
namespace {

using namespace classes;

std::uint8_t Tag(nrbf::RecordType type) {
    return static_cast<std::uint8_t>(type);
}

// ---------------------------------------------------------------------------------------------------------
// Decoding the saves we write, without the object graph: the encoder's walk replayed against the bytes.
//
// Every record, id, name and null run is predicted as the encoder would write it for the values read so far,
// and the bytes must be exactly that; only the numbers of the save are read. The first difference gives up
// (the general reader then takes the stream), so what this accepts is precisely what Encode writes for the
// save it returns.

class DirectDecoder {
  public:
    explicit DirectDecoder(std::span<const std::uint8_t> bytes)
        : in_(bytes),
          cellListName_(ListName("MineCellData")),
          resourceListName_(ListName("MineResourceData")) {}

    // Set when the stream, as written so far, holds more than a mine keeps.
    std::string refusal;

    std::optional<SaveObject> Run() {
        SaveObject save;
        // Nearly every queued record of a large save is a piece.
        queue_.reserve(64 + in_.Remaining() / kPieceBytes);
        // The counter starts at 1, so the root gets id 1. The header must then hold root id 1,
        // header id -1 and version 1.0.
        const std::int32_t root = NewObject();
        const std::uint8_t header[] = {Tag(nrbf::RecordType::SerializedStreamHeader)};
        if (!in_.Match(header) || !ExpectI32(root) || !ExpectI32(-1) || !ExpectI32(1) || !ExpectI32(0))
            return std::nullopt;
        queue_.push_back({Work::Save, root, &save});
        // Reading an item queues the records it refers to, so the queue grows while it is walked.
        for (std::size_t next = 0; next < queue_.size(); ++next) {
            // Copied and not held by reference: Read appends to queue_, which may move its
            // storage.
            const Item item = queue_[next];
            if (!Read(item)) return std::nullopt;
        }
        // The end record must be the last byte. Anything after it refuses the stream.
        if (!ExpectU8(Tag(nrbf::RecordType::MessageEnd)) || in_.Remaining() != 0) return std::nullopt;
        return save;
    }

  private:
    // Each value also fixes the type behind Item::target. Read casts the pointer by it, so the two
    // must be queued as a matching pair.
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
    // The id is handed out when the record is queued, at its reference, and not when the record
    // itself is read. The target must stay in place until then, which is why vectors get their
    // final size before pointers to their elements are queued.
    struct Item {
        Work work;
        std::int32_t id;
        void* target;  // what the record is read into; null for the shared empty arrays
    };
    // Remembers whether the latest object numbered was one of the shared empty arrays. Shared uses
    // it to decide whether another number is consumed.
    enum class Last : std::uint8_t { Other, EmptyCells, EmptyResources };

    // The first record of a class spells out its layout. Later ones name just the id of that first
    // record, kept here.
    struct ClassState {
        bool written = false;
        std::int32_t firstId = 0;
    };

    // Fewest bytes one more piece still takes: its reference, its record and its PoolTag's.
    static constexpr std::size_t kPieceBytes = 39;
    // A level's reference and record; a miner's.
    static constexpr std::size_t kLevelBytes = 98;
    // A reference takes 5 bytes and a repeated class record 9, so a miner takes 5 + 9 + 4 = 18. A
    // level adds 8 ints, 8 floats and 4 references: 5 + 9 + 32 + 32 + 20 = 98. The first record of
    // a class is longer, so these are lower bounds.
    static constexpr std::size_t kMinerBytes = 18;

    // ---- the encoder's numbering, step for step (see SaveObjectEncoder.cpp) ----

    std::int32_t Next() {
        if (counter_ == std::numeric_limits<std::int32_t>::max())
            throw std::length_error("save has too many objects");  // where the encoder gives up too
        return counter_++;
    }
    std::int32_t NewObject() {
        last_ = Last::Other;
        return Next();
    }
    // Numbers a shared empty array. The first use takes, say, 20 and keeps it as the id. A second
    // use right after it consumes nothing. A use after some other object consumes a number, yet
    // still returns 20. An id of 0 means none was given yet, which works because counter_ starts
    // at 1.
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
    // The backing array's length for a list grown one item at a time: 3 items give 4, 5 give 8, 9
    // give 16, and an empty list gives 0. The 64-bit type lets the doubling pass the 32-bit limit
    // before it is cut back.
    static std::int32_t Capacity(std::int32_t count) {
        if (count == 0) return 0;
        constexpr std::int64_t kMaxArrayLength = 0x7FEFFFFF;
        std::int64_t capacity = 4;
        while (capacity < count) capacity *= 2;
        if (capacity > kMaxArrayLength) capacity = kMaxArrayLength;
        if (capacity < count) capacity = count;
        return static_cast<std::int32_t>(capacity);
    }

    // ---- matching ----

    bool ExpectU8(std::uint8_t expected) {
        // The end of the input and a different value both give false, and callers give up in
        // either case.
        std::uint8_t value = 0;
        return in_.U8(value) && value == expected;
    }
    bool ExpectI32(std::int32_t expected) {
        std::int32_t value = 0;
        return in_.I32(value) && value == expected;
    }
    // Lowest byte first: 258 becomes 2, 1, 0, 0. The unsigned cast makes the shifts well defined
    // for the negative ids that PoolTag records have.
    static void Little(std::int32_t value, std::uint8_t* out) {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    // The bytes `write` puts into a writer, which must come next.
    template <typename Write>
    bool ExpectWritten(Write&& write) {
        // Builds the expected bytes in a buffer of their own, so it is used for first class
        // records, the library and array headers, and not for each repeated record.
        nrbf::ByteWriter expected;
        write(expected);
        const std::vector<std::uint8_t> bytes = expected.Take();
        return in_.Match(bytes);
    }
    // Whether `count` more of something that takes `each` bytes still fit in what is left.
    bool Fits(std::size_t count, std::size_t each) const { return count <= in_.Remaining() / each; }

    // Matches the record up to its member values, which the caller reads next. Marking the state
    // before the match is harmless, as a failed match ends the whole attempt.
    bool ClassRecord(ClassState& state, std::int32_t id, std::string_view name, bool system,
                     std::span<const KnownMember> members) {
        if (state.written) {
            // One byte of record type, four of id and four of the first record's id. A fixed array
            // avoids an allocation for each of the many pieces.
            std::uint8_t expected[9] = {Tag(nrbf::RecordType::ClassWithId)};
            Little(id, expected + 1);
            Little(state.firstId, expected + 5);
            return in_.Match(expected);
        }
        state.written = true;
        state.firstId = id;
        return ExpectWritten(
            [&](nrbf::ByteWriter& out) { WriteClassRecord(out, id, name, system, members, library_); });
    }

    // An array record's header; the length is read when it is not known ahead.
    bool ArrayRecord(std::int32_t id, std::int32_t& length, bool lengthKnown, std::string_view element) {
        const bool start = ExpectWritten([&](nrbf::ByteWriter& out) {
            out.U8(Tag(nrbf::RecordType::BinaryArray));
            out.I32(id);
            out.U8(static_cast<std::uint8_t>(nrbf::BinaryArrayType::Single));
            out.I32(1);  // rank
        });
        if (!start) return false;
        // The length goes in when known and comes out otherwise. A negative one is refused here,
        // so callers can cast the result to an unsigned size.
        if (lengthKnown) {
            if (!ExpectI32(length)) return false;
        } else if (!in_.I32(length) || length < 0) {
            return false;
        }
        return ExpectWritten([&](nrbf::ByteWriter& out) {
            out.U8(static_cast<std::uint8_t>(nrbf::BinaryType::Class));
            out.String(element);
            out.I32(library_);
        });
    }

    bool Reference(std::int32_t id) {
        return ExpectU8(Tag(nrbf::RecordType::MemberReference)) && ExpectI32(id);
    }

    // Numbers a record, queues it and matches the reference to it in one step. This ties the order
    // of ids to the order of references, so calls must follow the stream's member order.
    bool Schedule(Work work, void* target) {
        const std::int32_t id = NewObject();
        queue_.push_back({work, id, target});
        return Reference(id);
    }

    // ---- the records ----

    bool Read(const Item& item) {
        switch (item.work) {
            case Work::Save:
                return ReadSave(item);
            case Work::Levels:
                return ReadLevels(item);
            case Work::Level:
                return ReadLevel(item);
            case Work::Miners:
                return ReadMiners(item);
            case Work::Miner:
                return ClassRecord(miner_, item.id, "MinerData", false, kMinerMembers) &&
                       in_.I32(static_cast<MinerData*>(item.target)->level);
            case Work::CellList:
                return ReadList(item, *static_cast<std::vector<MineCellData>*>(item.target));
            case Work::ResourceList:
                return ReadList(item, *static_cast<std::vector<MineResourceData>*>(item.target));
            case Work::CellArray:
                // Handed on as a pointer, unlike the lists above, because the shared empty array
                // is queued without a target.
                return ReadItems(static_cast<std::vector<MineCellData>*>(item.target), item.id, Work::Cell,
                                 "MineCellData");
            case Work::ResourceArray:
                return ReadItems(static_cast<std::vector<MineResourceData>*>(item.target), item.id,
                                 Work::Resource, "MineResourceData");
            case Work::Cell:
                return ReadPiece(item, *static_cast<MineCellData*>(item.target), cell_, "MineCellData");
            case Work::Resource:
                return ReadPiece(item, *static_cast<MineResourceData*>(item.target), resource_,
                                 "MineResourceData");
        }
        return false;
    }

    bool ReadSave(const Item& item) {
        auto& save = *static_cast<SaveObject*>(item.target);
        // The library is numbered after the root but its record comes first in the stream. With
        // the root at 1, the library gets 2 and the levels array 3. Class and array records read
        // later need library_, so this has to happen before them.
        library_ = NewObject();
        const bool library = ExpectWritten([&](nrbf::ByteWriter& out) {
            out.U8(Tag(nrbf::RecordType::BinaryLibrary));
            out.I32(library_);
            out.String(kLibrary);
        });
        return library && ClassRecord(saveClass_, item.id, "SaveObject", false, kSaveMembers) &&
               in_.I32(save.Money) && in_.I32(save.Level) && Schedule(Work::Levels, &save.levels);
    }

    bool ReadLevels(const Item& item) {
        auto& levels = *static_cast<std::vector<LevelData>*>(item.target);
        std::int32_t length = 0;
        if (!ArrayRecord(item.id, length, false, "LevelData")) return false;
        const auto count = static_cast<std::size_t>(length);
        // Checked before the resize, so that a short stream claiming a huge length cannot cause a
        // huge allocation. Six levels need at least 588 bytes still to come.
        if (!Fits(count, kLevelBytes)) return false;
        levels.resize(count);
        // Every slot must hold a reference, so a levels array with an empty slot is left to the
        // general reader.
        for (LevelData& level : levels) {
            if (!Schedule(Work::Level, &level)) return false;
        }
        return true;
    }

    bool ReadLevel(const Item& item) {
        auto& level = *static_cast<LevelData*>(item.target);
        if (!ClassRecord(levelClass_, item.id, "LevelData", false, kLevelMembers)) return false;
        for (std::int32_t* value :
             {&level.mergeLevel, &level.incomeLevel, &level.addMinerLevel, &level.trolleyLevel,
              &level.conveyorLevel, &level.minersCount, &level.mineIndex}) {
            if (!in_.I32(*value)) return false;
        }
        // The reference to the miners stands between the last of the seven ints and the first
        // float, so this call cannot be moved to join the other three.
        if (!Schedule(Work::Miners, &level.miners)) return false;
        for (float* value : {&level.currentY, &level.currentBackgroundY, &level.foregroundY,
                             &level.backgroundY, &level.conveyorRailsPosition, &level.conveyorBucketsPosition,
                             &level.conveyorCheckPositionsY, &level.cameraPositionY}) {
            if (!in_.F32(*value)) return false;
        }
        // The && chain runs left to right, which both follows the stream and sets the ids: if the
        // miners array got 10, the cells get 11, the dropped resources 12 and the stacked ones 13.
        return in_.I32(level.remainingCellsOnFloor) && Schedule(Work::CellList, &level.cells) &&
               Schedule(Work::ResourceList, &level.dropedResources) &&
               Schedule(Work::ResourceList, &level.stackResources);
    }

    bool ReadMiners(const Item& item) {
        auto& miners = *static_cast<std::vector<MinerData>*>(item.target);
        std::int32_t length = 0;
        if (!ArrayRecord(item.id, length, false, "MinerData")) return false;
        const auto count = static_cast<std::size_t>(length);
        // The same guard as for levels: 10 miners need at least 180 bytes still to come. A length
        // of 0 passes, and such an array has an id of its own and is not shared.
        if (!Fits(count, kMinerBytes)) return false;
        miners.resize(count);
        for (MinerData& miner : miners) {
            if (!Schedule(Work::Miner, &miner)) return false;
        }
        return true;
    }

    // The list's count comes after the reference to its backing array, whose id depends on that count.
    template <typename Piece>
    bool ReadList(const Item& item, std::vector<Piece>& pieces) {
        constexpr bool cells = std::is_same_v<Piece, MineCellData>;
        const bool header =
            cells ? ClassRecord(cellList_, item.id, cellListName_, true, kCellListMembers)
                  : ClassRecord(resourceList_, item.id, resourceListName_, true, kResourceListMembers);
        std::int32_t itemsId = 0;
        std::int32_t count = 0;
        if (!header || !ExpectU8(Tag(nrbf::RecordType::MemberReference)) || !in_.I32(itemsId) ||
            !in_.I32(count) || !ExpectI32(count)) {  // _version: one per Add
            return false;
        }
        // A count beyond a record's limits is refused here, before the general reader would build the
        // whole file's records only to refuse it too.
        const std::size_t most = cells ? CellLimits::kMaxCells : PieceLimits::kMaxLoose;
        if (count > 0 && static_cast<std::size_t>(count) > most) {
            refusal = "a mine record holds " + std::to_string(count) + (cells ? " cells" : " pieces") +
                      ", more than the " + std::to_string(most) + " a mine keeps";
            return false;
        }
        if (count < 0 || !Fits(pendingPieces_ + static_cast<std::size_t>(count), kPieceBytes)) return false;
        const Work array = cells ? Work::CellArray : Work::ResourceArray;
        std::int32_t expected = 0;
        if (count > 0) {
            expected = NewObject();
            queue_.push_back({array, expected, &pieces});
        } else {
            bool isNew = false;
            expected = cells ? Shared(Last::EmptyCells, emptyCells_, isNew)
                             : Shared(Last::EmptyResources, emptyResources_, isNew);
            if (isNew) queue_.push_back({array, expected, nullptr});
        }
        pieces.resize(static_cast<std::size_t>(count));
        pendingPieces_ += static_cast<std::size_t>(count);
        return itemsId == expected;
    }

    template <typename Piece>
    bool ReadItems(std::vector<Piece>* pieces, std::int32_t id, Work work, std::string_view element) {
        // Without a vector the count is 0, so the capacity is 0 too and neither references nor
        // nulls follow the header.
        const std::int32_t count = pieces ? static_cast<std::int32_t>(pieces->size()) : 0;
        std::int32_t capacity = Capacity(count);
        if (!ArrayRecord(id, capacity, true, element)) return false;
        if (pieces) {
            for (Piece& piece : *pieces) {
                if (!Schedule(work, &piece)) return false;
            }
        }
        // The unused slots at the end, written in the shortest form for their number. 4 items
        // leave none, 3 leave one plain null, 5 leave a run of 3 with a one-byte count, and 600 in
        // an array of 1024 leave a run of 424 with a four-byte count.
        const std::int32_t nulls = capacity - count;
        if (nulls == 1) return ExpectU8(Tag(nrbf::RecordType::ObjectNull));
        if (nulls > 1 && nulls <= 255) {
            return ExpectU8(Tag(nrbf::RecordType::ObjectNullMultiple256)) &&
                   ExpectU8(static_cast<std::uint8_t>(nulls));
        }
        if (nulls > 255) return ExpectU8(Tag(nrbf::RecordType::ObjectNullMultiple)) && ExpectI32(nulls);
        return true;
    }

    template <typename Piece>
    bool ReadPiece(const Item& item, Piece& piece, ClassState& state, std::string_view name) {
        // This piece's bytes are being consumed now, so it no longer counts as still to come.
        --pendingPieces_;
        std::int32_t tag = 0;
        // The PoolTag record sits inside the piece, right after the coordinates, and not in the
        // queue. It takes the next number negated: with the counter at 90 its id is -90. Next is
        // called at this point of the chain, after the coordinates, and leaves last_ as it is.
        if (!ClassRecord(state, item.id, name, false, kPieceMembers) || !in_.F32(piece.x) ||
            !in_.F32(piece.y) || !in_.F32(piece.z) ||
            !ClassRecord(poolTag_, -Next(), "PoolTag", false, kPoolTagMembers) || !in_.I32(tag)) {
            return false;
        }
        piece.PoolTag = static_cast<::PoolTag>(tag);
        return true;
    }

    nrbf::ByteReader in_;
    const std::string cellListName_;
    const std::string resourceListName_;
    // Items stay in it after they are read. Run walks it by index while it grows.
    std::vector<Item> queue_;
    std::size_t pendingPieces_ = 0;  // pieces of the lists read so far whose records are still to come
    std::int32_t counter_ = 1;
    Last last_ = Last::Other;
    // Set by ReadSave, the first item read, and then expected in each array header.
    std::int32_t library_ = 0;
    std::int32_t emptyCells_ = 0;
    std::int32_t emptyResources_ = 0;
    ClassState saveClass_, levelClass_, miner_, cell_, resource_, poolTag_, cellList_, resourceList_;
};

}  // namespace

std::optional<SaveObject> DecodeAsWritten(std::span<const std::uint8_t> bytes, std::string* refusal) {
    try {
        DirectDecoder decoder(bytes);
        std::optional<SaveObject> save = decoder.Run();
        if (refusal != nullptr) *refusal = std::move(decoder.refusal);
        return save;
    } catch (const std::exception&) {
        return std::nullopt;  // out of memory, say: the general reader decides and says why
    }
}

}  // namespace save_codec
