#pragma once

#include <vector>

#include "core/IPoolObj.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

// The break-apart effect a destroyed cell leaves: its fragments shrink for a moment, then the effect goes
// back to its pool. Pooled.
class DestroyedCell : public engine::Component, public IPoolObj {
  public:
    // Scene-configured.
    PoolTag poolTag = PoolTag::DestroyedCell;
    std::vector<engine::Transform*> cellParts;
    float cellVanishTime = 0.5f;  // smoothing time of the shrink and lifetime of the effect, seconds

    void StartDestroyEffect();

    PoolTag Tag() const override { return poolTag; }
    engine::GameObject& GetSceneObject() override { return gameObject(); }
    void OnReturnedToPool() override;
    void OnTakeFromPool() override;

    bool started = false;
    engine::Vector3 velocity{};  // smoothing state; carried over from one use to the next
    engine::Vector3 scale = engine::Vector3::one();
    float time = 0;

  protected:
    void Update() override;
};
