#pragma once

#include <vector>

#include "core/Singleton.h"
#include "economy/CellLimits.h"
#include "economy/MineCellData.h"
#include "engine/Channel.h"
#include "engine/math/Vector3.h"
#include "mine/LevelSettings.h"

class Generator;
class MineCell;

// The cell registry: the generated cells waiting to be dug, top layer first, and the floor (the layer
// miners dig now). Hands out the nearest free floor cell, moves on to the next layer when the floor has
// none, keeps enough layers generated ahead, and converts the cells to and from the saved record.
class MineCellsHandler : public Singleton<MineCellsHandler> {
  public:
    static constexpr int kFloorCells = 25;
    static constexpr std::size_t kTopUpBelow = 750;  // fewer waiting cells than this: generate a batch
    // The development key adds layers only while a mine's waiting cells stay at or below this: far beyond
    // the game's own reserve (under kTopUpBelow plus a batch), and well within what a save may hold even
    // with every mine filled to it.
    static constexpr int kKeyMostWaitingLayers = 1000;
    static constexpr std::size_t kKeyMostWaitingCells =
        static_cast<std::size_t>(kKeyMostWaitingLayers) * kFloorCells;
    static_assert(kKeyMostWaitingCells + kFloorCells <= CellLimits::kMaxCells,
                  "a mine the key filled must load again");

    // Raised whenever a new floor is taken.
    static inline engine::Channel<> OnFloorChange;

    Generator* generatr = nullptr;  // scene-configured
    // World height of the topmost foreground piece still present.
    float ForegroundY = LevelSettings::startForegroundY;

    std::vector<MineCell*> cells;              // waiting, in generation order: 0-24 the next layer, ...
    std::vector<MineCell*> currentFloorCells;  // the floor: free and claimed cells; destroyed ones leave

    int RemainingCells() const { return static_cast<int>(currentFloorCells.size()); }
    // The waiting cells: the built ones in `cells` and the layers below them the generator has not built.
    std::size_t WaitingCount() const;

    // Builds the mine from the progress keeper's current record: a first batch for a fresh mine, the
    // saved floor and the layers below it otherwise.
    void LoadMine();
    // The free floor cell nearest to a world position (the earlier one on a tie). A floor on which every
    // cell is claimed or destroyed is finished: the next layer becomes the floor first.
    MineCell* GetMineCell(engine::Vector3 position);
    // World position of a random floor cell, claimed or not; takes the first floor of a fresh mine. On a
    // dug-out floor, a random cell of the next layer, which the next GetMineCell takes.
    engine::Vector3 GetRandomCellPosition();
    // A claim given back: the cell joins the floor unless it is listed there already.
    void AddMineCell(MineCell* item);
    void RemoveCell(MineCell* item);
    // The floor first (claimed cells included), then the unclaimed waiting cells; positions local to the
    // cell parent. The first RemainingCells() records are the floor.
    std::vector<MineCellData> GetSellsToSave() const;

  protected:
    // Replaces the base registration: the first read of Instance registers the registry.
    void Awake() override {}
    void Update() override;

  private:
    void TakeNextFloor();
    void TakeFirstFloor();
    void MakeFloorOfNextLayer();
    void TopUp();
    void AddBatchByKey();

    bool floorTaken_ = false;  // once a floor was taken, an empty floor is a dug-out one
    bool keyStopped_ = false;  // the key's last press was refused (and logged)
};
