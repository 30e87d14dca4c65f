#pragma once

#include <vector>

#include "core/Singleton.h"
#include "engine/Event.h"
#include "miners/Miner.h"

// The roster of miners of the mine being played.
class MinersController : public Singleton<MinersController> {
  public:
    // Whether a merge is possible now.
    static inline engine::Event<bool> MergeActivity;

    std::vector<Miner*> miners;  // in the order miners joined
    bool isLoaded = false;

    // Two miners share a level below the top level 5.
    bool CanMerge() const;
    void CheckBrushesMerge() const { MergeActivity.Raise(CanMerge()); }
};
