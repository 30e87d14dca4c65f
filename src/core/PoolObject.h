#pragma once

#include "core/IPoolObj.h"
#include "engine/scene/Component.h"

// The plainest pooled object: the pool's own activation is all it needs.
class PoolObject : public engine::Component, public IPoolObj {
  public:
    PoolTag poolTag = PoolTag::Resource;

    PoolTag Tag() const override { return poolTag; }
    engine::GameObject& GetSceneObject() override { return gameObject(); }
    void OnReturnedToPool() override {}
    void OnTakeFromPool() override {}
};
