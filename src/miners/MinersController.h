#pragma once

#include <cstdint>
#include <vector>

#include "core/Singleton.h"
#include "economy/MinerData.h"
#include "engine/events/Channel.h"
#include "engine/scene/ObjectRef.h"
#include "engine/scene/ObjectTemplate.h"
#include "miners/Miner.h"
#include "miners/MinerListener.h"

namespace engine {
class Transform;
}

// The crew of the mine being played: hires miners, merges two of one level into one of the next, and
// restores and saves them as a list of levels. Each miner it creates reports to it.
class MinersController : public Singleton<MinersController>, public MinerListener {
  public:
    // Whether a merge is possible now.
    static inline engine::Channel<bool> MergeActivity;
    // A miner joined for free (the development shortcut), for the progress keeper to count as a bought one.
    static inline engine::Channel<> OnFreeHire;

    // Scene-configured. Without a template nobody is hired or restored.
    engine::Transform* mergePosition = nullptr;  // meeting point of a merge: only x and z count
    engine::ObjectTemplate minerPrefab;
    // False where nothing draws the game: a miner's figure stands unposed (its place, its animator and its
    // work go on as ever).
    bool posesShown = true;

    // In the order miners joined. Two merging miners leave it for their run; the keeper comes back.
    std::vector<engine::ObjectRef<Miner>> miners;
    bool isLoaded = false;

    // What the crew has done since the scene started, for reports.
    long long hits = 0;
    long long cellsBroken = 0;

    // The saved crew, in order, each at a random cell of the floor; called once, before the start step.
    void LoadMiners(const std::vector<MinerData>& data);
    // The crew a mine restored from `saved` has once its start step has run: the saved miners, or, for a
    // record without any, the one a new game hires; nobody without a template to make them from. What
    // the offline grant starts from.
    std::vector<MinerData> CrewAtStart(const std::vector<MinerData>& saved) const;
    // Hires one miner at a random cell of the floor, unless the crew is already at the limit; false when
    // nobody came.
    bool AddMiner();
    // The crew (with any keeper on its merge run) is below the limit, and there is a template to hire from.
    bool CanHire() const;
    // Sends the first two miners of the lowest mergeable level to the meeting point; the first one stays.
    void MergeMiners();
    // Two miners share a level, and that level is not the top one alone.
    bool CanMerge() const;
    void CheckBrushesMerge() const { MergeActivity.Raise(CanMerge()); }

    // The crew as it will be once every merge run under way has ended: the roster in order, then each
    // keeper still running, at its new level. The miner a run consumes is already paid for and left out.
    std::vector<MinerData> GetMinersToSave() const;
    // How many miners the crew has, counting those on a merge run as the save does.
    int CrewSize() const;

    // What the miners tell: counted for reports; a keeper back from its merge run, one level up, rejoins.
    void OnMinerHit() override { ++hits; }
    void OnMinerBrokeCell() override { ++cellsBroken; }
    void OnMergeRunEnded(Miner& keeper) override;

    void DestroySingleton() override;

  protected:
    void Start() override;
    void Update() override;

  private:
    // The lowest level held by two miners; false when no merge is possible.
    bool LowestMergeableLevel(int& level) const;
    Miner* TakeFirstOfLevel(int level);
    Miner* Create(engine::Vector3 position);

    std::vector<engine::ObjectRef<Miner>> runningKeepers_;
};
