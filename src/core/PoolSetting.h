#pragma once

#include <memory>

#include "core/IPoolObj.h"
#include "core/PoolTag.h"
#include "engine/scene/ObjectTemplate.h"

// A pooled object as the store holds it: the interface plus a liveness handle, so that an object destroyed
// behind the pool's back is never handed out again.
struct PooledItem {
    IPoolObj* object = nullptr;
    std::weak_ptr<engine::Component> life;

    // Not destroyed, and not on its way out at the end of this frame.
    bool alive() const {
        return object != nullptr && !life.expired() && !object->GetSceneObject().IsBeingDestroyed();
    }
};

// One pool's configuration, set in the scene.
struct PoolSetting {
    PoolTag Tag = PoolTag::Resource;
    engine::ObjectTemplate Prefab;
    int Size = 0;     // initial store capacity
    int MaxSize = 1;  // most inactive objects kept
    int Prewarm = 0;  // made into the store when the pool is made, so that no frame has to make them

    // A new object far below the playing field; callers place it.
    PooledItem CreatePooledItem() const;
    void OnTakeFromPool(const PooledItem& item) const;
    void OnReturnedToPool(const PooledItem& item) const;
    void OnDestroyPoolObject(const PooledItem& item) const;
};
