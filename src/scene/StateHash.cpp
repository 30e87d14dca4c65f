/*
 * Folds a game's state, value after value, into one running 64-bit number. The Add overloads end
 * in the eight-byte fold below, the helpers flatten a record, a cell, a piece or a miner, and Of
 * walks the game and calls them in a fixed order. Each step depends on the result so far, so
 * moving, adding or dropping an Add gives the same game another digest, and digests can be
 * compared only between builds with the same sequence.
 */
#include "scene/StateHash.h"

#include <cstring>

#include "economy/LevelData.h"
#include "economy/MoneyHandler.h"
#include "engine/physics/Rigidbody.h"
#include "mine/CameraController.h"
#include "mine/MineCell.h"
#include "mine/MineCellsHandler.h"
#include "mine/MineResourcesHandler.h"
#include "mine/Resource.h"
#include "miners/Miner.h"
#include "miners/MinersController.h"
#include "progress/LevelBalanceManager.h"
#include "scene/GameScene.h"
#include "transport/Conveyor.h"
#include "transport/ConveyorBucket.h"
#include "transport/Minecart.h"

void StateHash::Add(std::uint64_t value) {
    for (int byte = 0; byte < 8; ++byte) {
        // Shifting takes the lowest byte first whatever the machine's byte order. Narrower
        // integers arrive widened, so an int32 of -1 goes in as eight 0xff bytes; the product
        // wraps modulo 2^64.
        value_ ^= (value >> (8 * byte)) & 0xffu;
        value_ *= 0x100000001b3ull;
    }
}

// The exact bits, by copy (the browser build's library has no std::bit_cast).
void StateHash::Add(float value) {
    // Bits, not values, are compared: 0.0f and -0.0f are equal as floats but give different
    // digests.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Add(std::uint64_t{bits});
}

void StateHash::Add(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Add(bits);
}

void StateHash::Add(engine::Vector3 value) {
    Add(value.x);
    Add(value.y);
    Add(value.z);
}

// q and -q turn an object the same way but hash differently, so the runs must agree on the
// components, not just on the pose.
void StateHash::Add(engine::Quaternion value) {
    Add(value.x);
    Add(value.y);
    Add(value.z);
    Add(value.w);
}

namespace {
void AddRecord(StateHash& hash, const LevelData& record) {
    // The braced list needs a single type, so a field that stops being an int32 fails to compile
    // here instead of changing its width unnoticed.
    for (const std::int32_t n :
         {record.mergeLevel, record.incomeLevel, record.addMinerLevel, record.trolleyLevel,
          record.conveyorLevel, record.minersCount, record.mineIndex, record.remainingCellsOnFloor})
        hash.Add(n);
    for (const float y : {record.currentY, record.currentBackgroundY, record.foregroundY, record.backgroundY,
                          record.conveyorRailsPosition, record.conveyorBucketsPosition,
                          record.conveyorCheckPositionsY, record.cameraPositionY})
        hash.Add(y);
}

void AddCell(StateHash& hash, const MineCell& cell) {
    hash.Add(cell.transform().position());
    hash.Add(static_cast<std::int32_t>(cell.poolTag));
    hash.Add(static_cast<std::int32_t>(cell.HP));
    hash.Add(cell.isDestroyed);
}

void AddPiece(StateHash& hash, const Resource& piece) {
    hash.Add(static_cast<std::int32_t>(piece.place()));
    hash.Add(static_cast<std::int32_t>(piece.poolTag));
    hash.Add(static_cast<std::int32_t>(piece.size));
    hash.Add(piece.isWaiting);
    hash.Add(piece.isRestoring);
    hash.Add(piece.transform().position());
    hash.Add(piece.transform().rotation());
    hash.Add(piece.transform().localScale());
    // A piece without a body adds nothing here, not a zero velocity.
    if (piece.rb != nullptr) hash.Add(piece.rb->velocity());
}

void AddMiner(StateHash& hash, const Miner& miner) {
    hash.Add(static_cast<std::int32_t>(miner.level));
    hash.Add(static_cast<std::int32_t>(miner.currentState));
    hash.Add(miner.transform().position());
    hash.Add(miner.transform().rotation());
    hash.Add(miner.elapsedTime);
    hash.Add(miner.isAttackCell);
    hash.Add(miner.isUpgraded);
    // The cell goes in by its position because its address may differ between runs that play
    // alike. The flag comes first, so having no cell is distinct from having one at the origin.
    hash.Add(miner.currentCell != nullptr);
    if (miner.currentCell != nullptr) hash.Add(miner.currentCell->transform().position());
}
}  // namespace

// The objects reached through `objects`, and the current record, must be set: they are
// dereferenced without a check.
std::uint64_t StateHash::Of(engine::Scene& scene, const GameSceneObjects& objects) {
    StateHash hash;
    hash.Add(static_cast<std::int64_t>(scene.time().frameCount()));
    hash.Add(scene.time().time());
    hash.Add(static_cast<std::int32_t>(objects.wallet->currentMoney));
    hash.Add(static_cast<std::int64_t>(objects.wallet->withheldAtCap));
    AddRecord(hash, *objects.progress->currentLevelData);
    // Instance() is not told which scene is meant, so the given scene must be the current one
    // during the call, as under Session::Enter.
    hash.Add(CameraController::Instance().Y());

    const MinersController& roster = *objects.roster;
    hash.Add(static_cast<std::int32_t>(roster.CrewSize()));
    hash.Add(static_cast<std::int64_t>(roster.hits));
    hash.Add(static_cast<std::int64_t>(roster.cellsBroken));
    for (const Miner* miner : scene.ActiveComponents<Miner>()) AddMiner(hash, *miner);

    const MineCellsHandler& cells = *objects.mine.cells;
    hash.Add(static_cast<std::int64_t>(cells.WaitingCount()));
    // The length ahead of a list marks where it ends. Without it, floors of 3 and 2 cells would
    // feed the same values as floors of 2 and 3 if the cells came in the same order.
    hash.Add(static_cast<std::int64_t>(cells.currentFloorCells.size()));
    for (const MineCell* cell : cells.currentFloorCells) AddCell(hash, *cell);
    hash.Add(static_cast<std::int64_t>(cells.cells.size()));
    for (const MineCell* cell : cells.cells) AddCell(hash, *cell);

    // Every piece out of its pool, then the lists that hold them, in their order.
    const std::vector<Resource*>& pieces = scene.ActiveComponents<Resource>();
    hash.Add(static_cast<std::int64_t>(pieces.size()));
    for (const Resource* piece : pieces) AddPiece(hash, *piece);
    // Only the length goes in; the pieces' own state comes from the walk over the active ones
    // above.
    hash.Add(static_cast<std::int64_t>(objects.mine.resources->resources.size()));
    hash.Add(static_cast<std::int64_t>(objects.mine.resources->thrownCount));

    const Minecart& cart = *objects.transport.minecart;
    hash.Add(static_cast<std::int32_t>(cart.currentState));
    hash.Add(static_cast<std::int32_t>(cart.currentSize));
    hash.Add(static_cast<std::int64_t>(cart.resources.size()));
    hash.Add(cart.transform().position());
    hash.Add(cart.transform().rotation());
    hash.Add(cart.elapsedTime);
    hash.Add(static_cast<std::int64_t>(cart.collectedCount));

    const Conveyor& conveyor = *objects.conveyor;
    hash.Add(static_cast<std::int64_t>(conveyor.droppedResources.size()));
    hash.Add(static_cast<std::int64_t>(conveyor.stackedCount));
    hash.Add(static_cast<std::int64_t>(conveyor.paidCount));
    hash.Add(static_cast<std::int64_t>(conveyor.paidIncome));
    hash.Add(conveyor.elapsedTime);
    hash.Add(static_cast<std::int64_t>(conveyor.buckets.size()));
    // Buckets go in by their order in the conveyor's list, so the same buckets listed in another
    // order give another digest; their loads count by number only.
    for (const ConveyorBucket* bucket : conveyor.buckets) {
        hash.Add(bucket->transform().position());
        hash.Add(static_cast<std::int64_t>(bucket->resources.size()));
    }
    return hash.value();
}
