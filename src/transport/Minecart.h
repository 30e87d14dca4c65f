#pragma once

#include <vector>

#include "core/UpgradeButtonType.h"
#include "economy/LabelText.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/LayerMask.h"
#include "engine/Routine.h"
#include "engine/Subscription.h"
#include "engine/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/ui/TextLabel.h"
#include "rules/MinecartRules.h"

class Resource;

// The minecart: drives round a circle on the floor, takes the loose pieces that come within reach, and
// when it passes the conveyor's unload spot with a load, stops and throws them one by one onto the
// conveyor's stack. Its height follows the cells under it; its capacity and look follow its upgrade level.
// The rules of its circuit, load and unload are MinecartRules': it answers their world with the scene.
class Minecart : public engine::Component, public MinecartState, private MinecartWorld {
  public:
    // Scene-configured.
    float heightChangeTime = 0.1f;
    engine::LayerMask groundRaycastLayers;
    engine::Transform* forwardRayPosition = nullptr;
    engine::Transform* downRayPosition = nullptr;
    engine::Vector3 heightVelocity{};
    engine::Vector3 targetHeightPosition{};
    engine::Transform* canvas = nullptr;      // the load label's, turned to the viewer after the updates
    std::vector<engine::GameObject*> models;  // one per tier, all but the first inactive
    float unloadRotationTime = 0.3f;
    engine::Transform* rotationCenter = nullptr;
    float moveSpeed = 1;
    engine::ui::TextLabel* text = nullptr;
    engine::Transform* resPosition = nullptr;  // a child: its local position is the first slot
    int maxSize = 0;
    float collectTime = 0.5f;
    float rotationRaduis = 1;
    float angularSpeed = 1;     // radians per second
    float rotationSpeed = 180;  // degrees per second
    int xSize = 3;
    int zSize = 3;
    float positionMultipler = 0.2f;

    int level = 1;
    std::vector<Resource*> resources;  // in pick-up order
    engine::Vector3 targetPosition{};
    engine::Quaternion rotation = engine::Quaternion::identity();
    Resource* currentResource = nullptr;  // flying from the cart to the stack
    engine::Vector3 startResPosition{};
    engine::Vector3 endResPosition{};
    engine::Camera* mainCam = nullptr;
    float posX = 0;
    float posZ = 0;
    engine::Vector3 direction{};

    static constexpr float kStartAngle = MinecartTuning::kStartAngle;

    // Pieces taken since start-up, for reports.
    long long collectedCount = 0;

    bool IsEmpty() const { return resources.empty(); }
    bool IsFull() const { return currentSize >= maxSize; }
    void UpdateMaxSize(UpgradeButtonType type);
    // `level` is the minecart level minus 1.
    void UpdateModel(int level);
    // Horizontal distance to the unload spot.
    float DistanceToUnload() const final;
    // Its circuit and load as the rules take them: the scene's values and the tables' for its level.
    MinecartTuning Tuning() const;
    void ResetLoad();
    // One piece's flight from the floor into the cart.
    engine::Routine MoveResourceToTrolley(Resource* item);

  protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

  private:
    void ReserveForLoad();
    void FollowHeight(float dt);
    void StartThrow(Resource& piece);

    // The rules' world.
    friend class MinecartRules;
    int LoadCount() const final { return static_cast<int>(resources.size()); }
    bool StackHasRoom() const final;
    bool LooseLeft() const final;
    void ScheduleReset(float delay) final;
    void DriveToward(float x, float z, float dt) final;
    void PickUp() final;
    void Approach(float dt) final;
    void StartThrow() final { StartThrow(*resources.back()); }
    void PoseThrow() final;
    int ThrownSize() const final;
    void LandThrown() final;
    void DropThrown() final;

    std::vector<Resource*> inReach_;  // reused every frame
    LabelBuffer textBuffer_{};

    engine::Subscription upgradeSubscription_;
};
