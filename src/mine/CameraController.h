#pragma once

#include "core/Singleton.h"
#include "engine/events/Subscription.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Transform.h"
#include "mine/LevelSettings.h"

// Follows the depth: glides its own object (the camera rig) one layer down per floor change.
class CameraController : public Singleton<CameraController> {
  public:
    // The glide's exact stop: closer than this (squared) counts as arrived.
    static constexpr float kArrivedSqrDistance = 9.9999994e-11f;

    // Scene-configured.
    float smoothTime = 0.4f;
    engine::Transform* conveyorUpPosition = nullptr;  // the conveyor's top must stay below it to be seen
    // How far above the rig anything can show (itself or its shadow).
    float viewReach = 75;

    // The target height as saved.
    float Y() const { return camY; }
    // The restored target height, set by the progress keeper before this component's start step.
    void LoadHeight(float y) { camY = y; }
    // Whether a height lies below the conveyor anchor (strictly).
    bool IsVisible(float y) const;
    // Nothing above this world height can be in view, now or later: the rig only ever goes down.
    float FarAboveY() const;
    // One floor down: the target drops a layer; a glide under way just goes further.
    void MoveDown();

    float camY = LevelSettings::startCameraY;
    engine::Vector3 targetPosition{};
    engine::Vector3 velocity{};
    bool moving = false;

  protected:
    void Start() override;
    void Update() override;

  private:
    engine::Subscription floorSubscription_;
};
