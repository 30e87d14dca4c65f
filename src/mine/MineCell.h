#pragma once

#include <vector>

#include "core/IPoolObj.h"
#include "engine/Channel.h"
#include "engine/Component.h"
#include "engine/FeedbackPlayer.h"
#include "engine/MeshRenderer.h"
#include "engine/ObjectRef.h"

class Miner;

// One diggable block of the mine: hit points, crack models, pieces dropped per hit, and a break-apart
// effect left behind when it is destroyed. Pooled.
class MineCell : public engine::Component, public IPoolObj {
  public:
    static constexpr float kJitter =
        0.75f;  // a thrown piece lands this far from the cell at most, on each axis
    // A cell took a hit; a cell broke; with the cell's position. For what plays along (sounds, dust), not
    // for the game's rules.
    static inline engine::Channel<engine::Vector3> OnHit;
    static inline engine::Channel<engine::Vector3> OnBreak;

    // Scene-configured. Element i is shown while HP is i + 1, so element 0 is the most damaged look.
    std::vector<engine::GameObject*> cracks;
    PoolTag poolTag = PoolTag::Dirt;
    engine::FeedbackPlayer* damageFeedback = nullptr;
    engine::MeshRenderer* mesh = nullptr;

    bool isUsed = false;  // claimed by a miner, or destroyed
    bool isDestroyed = false;
    int HP = 0;
    engine::ObjectRef<Miner> currentMiner;  // reads none once a merge has consumed that miner

    engine::MeshRenderer* Mesh() const { return mesh; }

    // One hit: the feedback plays, HP falls (below zero too) and the cracks follow.
    void TakeDamage(int value);
    // The pieces of one hit for a merge level counted from 1.
    void SpawnResource(int level);
    // One piece of that kind flies from the cell to the floor and is registered as loose at once.
    void SpawnResource(PoolTag tag);
    // Breaks the cell: effect, off the floor, back to its pool. Called once per cell.
    void Destruct();

    PoolTag Tag() const override { return poolTag; }
    engine::GameObject& GetSceneObject() override { return gameObject(); }
    void OnReturnedToPool() override;
    void OnTakeFromPool() override;

  private:
    void UpdateCracks();
};
