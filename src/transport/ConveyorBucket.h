#pragma once

#include <vector>

#include "core/IPoolObj.h"
#include "economy/LabelText.h"
#include "engine/effects/FeedbackPlayer.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

class Resource;

// A bucket of the conveyor's loop: takes pieces at the loading height and empties them back into their
// pools at the top. Pooled; never rotates, so its own axes give the loop's four directions.
class ConveyorBucket : public engine::Component, public IPoolObj {
  public:
    // Scene-configured.
    engine::FeedbackPlayer* addResourceFeedback = nullptr;  // the payment's floating text
    int capacity = 0;  // set by the conveyor at start and on every conveyor upgrade
    PoolTag pooltag = PoolTag::Bucket;
    engine::Transform* startStackPosition = nullptr;  // a child: its local position is the first slot
    std::vector<engine::GameObject*> models;          // one per tier, all but the first inactive

    int currentSize = 0;
    engine::Vector3 bucketDirection{};
    std::vector<Resource*> resources;  // in loading order

    bool IsFull() const { return currentSize >= capacity; }
    // Also makes room for a full load, so that loading allocates nothing.
    void SetCapacity(int value);
    // Takes the piece without checking the capacity: the conveyor decides what fits.
    void LoadResource(Resource* item);
    // The slot of the piece loaded last, local to the bucket.
    engine::Vector3 GetStackPosition() const;
    // Every piece back to its pool, in loading order.
    void ClearBucket();
    // The payment's floating text, "+value$", drifting randomly sideways.
    void PlayFeedback(float value);
    // `level` is the conveyor level minus 1.
    void UpgradeModel(int level);

    PoolTag Tag() const override { return pooltag; }
    engine::GameObject& GetSceneObject() override { return gameObject(); }
    void OnReturnedToPool() override {}
    void OnTakeFromPool() override {}

  private:
    LabelBuffer text_{};
};
