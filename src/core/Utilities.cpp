/*
 * Picks shared materials by pool tag or miner level.
 */
#include "core/Utilities.h"

engine::MaterialRef Utilities::GetResourceMaterial(PoolTag tag) const {
    switch (tag) {
        case PoolTag::Grass:
            return resourceGrass;
        case PoolTag::Stone:
            return resourceStone;
        case PoolTag::Coal:
            return resourceCoal;
        // Dirt and every tag not listed above share this material.
        default:
            return resourceDirt;
    }
}

engine::MaterialRef Utilities::GetMinerMaterial(int level) const {
    // With three materials, levels 1 to 3 read indexes 0 to 2, while 0 and 4 give null.
    if (level < 1 || static_cast<std::size_t>(level) > minerMaterials.size()) return nullptr;
    return minerMaterials[static_cast<std::size_t>(level - 1)];
}
