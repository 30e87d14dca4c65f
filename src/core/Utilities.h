#pragma once

#include <vector>

#include "core/PoolTag.h"
#include "core/Singleton.h"
#include "engine/graphics/Material.h"

// The layer height of the cell grid and the materials several subsystems share.
class Utilities : public Singleton<Utilities> {
  public:
    std::vector<engine::MaterialRef> minerMaterials;  // one per miner level, level 1 first
    engine::MaterialRef highlightedCellMaterial;      // cells of the floor being dug
    engine::MaterialRef baseCellMaterial;
    engine::MaterialRef resourceMaterial;
    engine::MaterialRef resourceGrass;
    engine::MaterialRef resourceStone;
    engine::MaterialRef resourceDirt;
    engine::MaterialRef resourceCoal;
    float xHexOffset = 0;
    float zHexOffset = 0;
    float yHexOffset = 0;  // height of one layer: whatever moves one layer down moves by this

    static float HexOffsetY() { return Instance().yHexOffset; }
    static float HexOffsetX() { return Instance().xHexOffset; }
    static float HexOffsetZ() { return Instance().zHexOffset; }
    static engine::MaterialRef HighlightedCellMaterial() { return Instance().highlightedCellMaterial; }
    static engine::MaterialRef BaseCellMaterial() { return Instance().baseCellMaterial; }

    engine::MaterialRef BaseResourceMaterial() const { return resourceMaterial; }
    engine::MaterialRef GetResourceMaterial(PoolTag tag) const;
    // The material of a miner level counted from 1; null for a level without one.
    engine::MaterialRef GetMinerMaterial(int level) const;
};
