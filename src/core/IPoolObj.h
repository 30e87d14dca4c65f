#pragma once

#include "core/PoolTag.h"
#include "engine/scene/GameObject.h"

// Every pooled component implements this. The pool activates the object before OnTakeFromPool and
// deactivates it before OnReturnedToPool.
class IPoolObj {
  public:
    virtual ~IPoolObj() = default;
    // The kind of pool the object belongs to; must match the tag of the pool that made it.
    virtual PoolTag Tag() const = 0;
    virtual engine::GameObject& GetSceneObject() = 0;
    virtual void OnReturnedToPool() = 0;
    virtual void OnTakeFromPool() = 0;
};
