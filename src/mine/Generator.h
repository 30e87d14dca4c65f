#pragma once

#include <vector>

#include "core/PoolTag.h"
#include "economy/MineCellData.h"
#include "engine/Channel.h"
#include "engine/Component.h"
#include "engine/Transform.h"

class MineCell;

// Builds the mine out of pooled pieces, 20 layers of 5 x 5 cells per batch, always downwards, each layer
// with a foreground and a background piece; and rebuilds a saved mine. A deep saved mine is rebuilt only
// near its floor: the layers below wait as a count and are built, exactly where they would have stood, as
// the floor comes down to them (a hundred thousand waiting cells would otherwise all be scene objects).
// The development key's batches wait the same way.
class Generator : public engine::Component {
  public:
    static constexpr int kBatchLayers = 20;
    static constexpr int kBuiltOnRestore = 40;  // layers a restore builds; the rest wait unbuilt
    static constexpr int kLayerSide = 5;
    static constexpr int kCellsPerLayer = kLayerSide * kLayerSide;
    static constexpr float kCellSpacing = 1.1f;
    static constexpr float kBackgroundStep = 0.75f;

    // The layers made since the last request, for the conveyor to lay rails beside them.
    static inline engine::Channel<int> OnRailsWanted;
    // A height above which nothing can be seen any more: what hangs wholly above it goes back to its pool.
    static inline engine::Channel<float> OnOutOfViewAbove;

    engine::Transform* cellParent = nullptr;  // scene-configured; cell positions are local to it

    std::vector<engine::GameObject*> foregrounds;  // present foreground pieces, topmost (oldest) first
    std::vector<engine::GameObject*> backgrounds;  // present background pieces, topmost (oldest) first
    float currentY = 0;                            // local height of the next layer
    float foregroundY = -0.85f;                    // world height of the next foreground piece
    float backgroundY = -1.25f;                    // world height of the next background piece
    bool isFirstForeground = false;
    bool isFirstBackground = false;
    int tempLayers = 0;  // layers made since the conveyor was last told to lay rails

    // A fresh mine's first batch. The argument is ignored: a batch is always 20 layers. The result is the
    // generator's own list, which the next call changes: copy it.
    const std::vector<MineCell*>& SpawnFirstCells(int layersCount);
    // A further batch of 20 layers; the list holds only the new cells.
    const std::vector<MineCell*>& SpawnCells(int layersCount);
    // Builds up to `layersCount` of the unbuilt layers, the topmost first; the list holds only the new cells.
    const std::vector<MineCell*>& BuildUnbuiltLayers(int layersCount);
    // Layers below the built ones, counted by a restore or added by the key, not built yet.
    int unbuiltLayers() const { return unbuiltLayers_; }
    // One more batch of 20 layers, unbuilt, below every layer built or waiting.
    void AddUnbuiltBatch() { unbuiltLayers_ += kBatchLayers; }
    // The unbuilt layers' cells as the built ones would be saved: positions local to the cell parent.
    void AppendUnbuiltRecords(std::vector<MineCellData>& records) const;
    // Rebuilds a saved mine: the first `remainingCellsCount` records are the floor's remaining cells, put
    // back where they were; they are removed from `cells`. The other records only count: that many whole
    // layers stand below, the first kBuiltOnRestore of them built. `backgroundY` has no effect. The floor
    // cells come first in the result.
    const std::vector<MineCell*>& LoadLevel(std::vector<MineCellData>& cells, float y, float backgroundY,
                                            float foregroundY, int remainingCellsCount);
    // Returns the topmost foreground piece to its pool (a floor is finished).
    void RemoveForeground();
    // Returns the background pieces and rail segments that lie wholly above `height` to their pools,
    // topmost first; by default above what the camera can see.
    void ReturnPiecesAbove(float height);
    void ReturnPiecesOutOfView();

  private:
    void SpawnLayer(int count, PoolTag tag);
    MineCell& PlaceCell(PoolTag tag, engine::Vector3 localPosition);
    void RequestRails();

    std::vector<MineCell*> spawnedCells;
    int unbuiltLayers_ = 0;
};
