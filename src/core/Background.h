#pragma once

#include "core/IPoolObj.h"
#include "engine/scene/Component.h"

// A background piece: shows itself on take and hides itself on return.
class Background : public engine::Component, public IPoolObj {
  public:
    PoolTag poolTag = PoolTag::Background1;

    PoolTag Tag() const override { return poolTag; }
    engine::GameObject& GetSceneObject() override { return gameObject(); }
    void OnReturnedToPool() override { gameObject().SetActive(false); }
    void OnTakeFromPool() override { gameObject().SetActive(true); }
};
