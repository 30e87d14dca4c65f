#pragma once

#include <cstdint>
#include <vector>

#include "core/Singleton.h"
#include "core/UpgradeButtonType.h"
#include "economy/LabelText.h"
#include "economy/MineResourceData.h"
#include "engine/Subscription.h"
#include "engine/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/ui/TextLabel.h"
#include "rules/ConveyorRules.h"

class ConeyorRail;
class ConveyorBucket;
class Resource;

// The bucket conveyor beside the mine: the resource stack at its foot that the minecart fills, the bucket
// loop that takes pieces from the top of the stack and pays for each, the rails down the shaft, and the
// moves that follow upgrades and floor changes. The loading and payments follow ConveyorRules: it
// answers their world with its buckets and pieces.
class Conveyor : public Singleton<Conveyor>, public ConveyorState, private ConveyorWorld {
  public:
    static constexpr int kLayersPerRail = 3;  // one rail segment is laid per this many generated layers
    static constexpr float kRailStep = 0.75f;
    // Scene-configured.
    float distanceBetweenBuckets = 1;
    engine::ui::TextLabel* capacityText = nullptr;  // total size waiting in the stack
    engine::ui::TextLabel* deskText = nullptr;      // loading count of the bucket being filled
    float bucketsMoveSpeed = 1;
    // The loop's corners. They share the buckets' parent space, so they move with positionsParent.
    engine::Transform* coneyorUpPosition = nullptr;
    engine::Transform* coneyorUpBackPosition = nullptr;
    engine::Transform* coneyorDownPosition = nullptr;
    engine::Transform* coneyorDownBackPosition = nullptr;
    engine::Transform* unloadPosition = nullptr;           // its height is the loading height
    engine::Transform* cartMovePosition = nullptr;         // where the minecart stops to unload
    engine::Transform* droppedResourcePosition = nullptr;  // a child of droppedResourceParent: slot 0
    engine::Transform* railPosition = nullptr;             // its x and z place every rail segment
    engine::Transform* droppedResourceParent = nullptr;    // parent of the stacked pieces
    engine::Transform* positionsParent = nullptr;          // parent of the buckets

    float deskTextResetTime = 0;
    int level = 1;
    float startRailY = 4.25f;  // height of the next rail segment
    engine::Vector3 startResPosition{};
    engine::Vector3 endResPosition{};
    int size = 0;  // total size of the stacked pieces
    std::vector<ConveyorBucket*> buckets;
    std::vector<Resource*> droppedResources;  // bottom (oldest) first
    std::vector<ConeyorRail*> rails;          // laid segments, topmost (oldest) first
    ConveyorBucket* loadBucket = nullptr;
    Resource* loadResource = nullptr;

    // Counts since start-up, for reports: pieces that joined the stack, pieces paid, money paid.
    long long stackedCount = 0;
    long long paidCount = 0;
    long long paidIncome = 0;

    static engine::Vector3 UnloadPosition() { return Instance().unloadPosition->position(); }
    static engine::Vector3 CartMovePosition() { return Instance().cartMovePosition->position(); }
    static engine::Transform* ResourcesParent() { return Instance().droppedResourceParent; }

    bool IsEmpty() const { return droppedResources.empty(); }
    // The slot the next dropped piece takes, local to the stack parent.
    engine::Vector3 GetStackPosition() const;
    // The slot of the stack's n-th piece (bottom first), local to the stack parent.
    engine::Vector3 StackSlot(int n) const;
    // How far the loop's top corner stands above the loop's parent once the loop is built.
    float LoopTopAboveParent() const;
    void AddDroppedResource(Resource* item);
    // Lays a segment per three new layers; a remainder is not carried over.
    void SpawnRails(int count);
    // Returns the segments that hang wholly above that world height to their pool, topmost first.
    void ReturnRailsAbove(float height);
    void UpgradeLevel(UpgradeButtonType type);
    // A floor was cleared: the stack moves down, and the buckets too unless the loop's top is in view.
    void MoveStack();

    void LoadStackResources(const std::vector<MineResourceData>& data);
    // The stacked pieces, bottom first.
    std::vector<MineResourceData> GetStackresourcesToSave() const;
    // The pieces mined but neither loose nor stacked nor paid for: every piece of a minecart's load (also
    // one still flying in, which the registry then leaves out of its own save) and the piece flying into a
    // bucket before its payment. They are saved as stacked pieces on the next free slots, so that a
    // restored game pays for them.
    void AppendUnpaidResources(std::vector<MineResourceData>& saved) const;

  protected:
    // Listens for the generator's rails from the creation step on: the first batch is made at start-up.
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    float TopRaise() const;  // the top corner is raised so that the loop is a whole number of spacings
    bool loopBuilt_ = false;
    // Builds the loop from its four corners: the perimeter's fraction raises the top, then one bucket per
    // spacing (rounded up) starts as a vertical chain on the front column.
    void BuildLoop();
    void SpawnBuckets(float count);
    // The rules' world.
    friend class ConveyorRules;
    bool StackEmpty() const final { return IsEmpty(); }
    int TopSize() const final;
    int LoadFill() const final;
    void LoadTop() final;
    void PoseLoad(float share) final;
    int LoadSize() const final;
    void Pay(float value, std::int32_t income) final;
    void LoadLanded() final;
    void LoadingDone() final;
    void MoveLoop(float dt) final;
    // The loop's four corners in world space, read once a frame for all the buckets.
    struct Corners {
        engine::Vector3 up, upBack, down, downBack;
    };
    Corners CornersNow() const;
    void MoveBucket(ConveyorBucket& bucket, float dt, const Corners& corners);
    void ShowSize();
    void ShowLoad();

    LabelBuffer capacityBuffer_{};
    LabelBuffer deskBuffer_{};

    engine::Subscription upgradeSubscription_;
    engine::Subscription floorSubscription_;
    engine::Subscription railsSubscription_;
    engine::Subscription outOfViewSubscription_;
};
