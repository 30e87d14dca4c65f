#include "transport/Conveyor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/EventManager.h"
#include "core/MathParabola.h"
#include "core/PoolManager.h"
#include "core/Utilities.h"
#include "core/VectorExtension.h"
#include "economy/BalanceInspector.h"
#include "economy/CurrentMine.h"
#include "economy/MoneyHandler.h"
#include "engine/time/Time.h"
#include "mine/CameraController.h"
#include "mine/Generator.h"
#include "mine/MineCellsHandler.h"
#include "mine/MineResourcesHandler.h"
#include "mine/Resource.h"
#include "transport/ConeyorRail.h"
#include "transport/ConveyorBucket.h"
#include "transport/Minecart.h"

namespace {
// The stack: three pieces to a row, five rows to a layer; rows run toward -z, layers up.
constexpr int kStackRow = 3;
constexpr int kStackRows = 5;
constexpr float kStackStepX = 0.2f;
constexpr float kStackStepY = 0.2f;
constexpr float kStackStepZ = -0.2f;
constexpr int kLayersPerRail = Conveyor::kLayersPerRail;
constexpr float kRailStep = Conveyor::kRailStep;
constexpr float kBucketsRaise = 12.5f;
constexpr float kDeskFallback = 0.5f;
constexpr float kLoadHop = 0.5f;
constexpr float kSameDirection = 9.99999944e-11f;
// Room kept ahead in the lists, so that a frame that stacks or loads a piece allocates nothing.
constexpr std::size_t kStackReserve = 128;
constexpr std::size_t kBucketReserve = 32;
// Every rail segment listens for conveyor upgrades from its start, the frame after the one that made it:
// room for the segments a mine holds at once (those laid ahead of the floor and not yet out of view above,
// and the ones its pool keeps) and the storage, so that a new segment's start allocates nothing.
constexpr std::size_t kUpgradeListeners = 64;

bool SameDirection(engine::Vector3 a, engine::Vector3 b) {
    return (a - b).SqrMagnitude() < kSameDirection;
}

engine::Vector3 WithY(engine::Vector3 v, float y) {
    return {v.x, y, v.z};
}
}  // namespace

engine::Vector3 Conveyor::GetStackPosition() const {
    return StackSlot(static_cast<int>(droppedResources.size()));
}

engine::Vector3 Conveyor::StackSlot(int n) const {
    return VectorExtension::GetStackPosition(droppedResourcePosition->localPosition(), n, kStackRow,
                                             kStackRows, kStackStepX, kStackStepY, kStackStepZ);
}

void Conveyor::AddDroppedResource(Resource* item) {
    droppedResources.push_back(item);
    item->transform().SetParent(droppedResourceParent, true);
    size += item->size;
    ++stackedCount;
    ShowSize();
}

// The pieces on the pile, as the red frame round the conveyor's button and the stack's limit count them
// (not their sizes, which fill the buckets).
void Conveyor::ShowSize() {
    if (capacityText != nullptr) {
        capacityText->SetText(WriteCount(capacityBuffer_, static_cast<int>(droppedResources.size())));
    }
}

void Conveyor::ShowLoad() {
    if (deskText != nullptr) {
        deskText->SetText(WriteFraction(deskBuffer_, loadBucket->currentSize, loadBucket->capacity));
    }
}

void Conveyor::SpawnRails(int count) {
    if (railPosition == nullptr) return;  // a conveyor without a scene has no rails to lay
    const engine::Vector3 line = railPosition->position();
    if (count < kLayersPerRail) return;
    for (int i = 0; i < count / kLayersPerRail; ++i) {
        IPoolObj* taken = PoolManager::TakeFromPool(PoolTag::Rail);
        if (taken != nullptr) {
            taken->GetSceneObject().transform().SetPosition({line.x, startRailY, line.z});
            if (auto* rail = taken->GetSceneObject().GetComponent<ConeyorRail>()) rails.push_back(rail);
        }
        startRailY -= kRailStep;
    }
}

void Conveyor::ReturnRailsAbove(float height) {
    // A segment hangs one step below its position.
    auto passed = rails.begin();
    while (passed != rails.end() && (*passed)->transform().position().y - kRailStep > height) {
        PoolManager::ReturnedToPool(*passed);
        ++passed;
    }
    rails.erase(rails.begin(), passed);
}

void Conveyor::UpgradeLevel(UpgradeButtonType type) {
    if (type != UpgradeButtonType::CONVEYOR) return;
    ++level;
    const std::int32_t capacity = CurrentMine::ConveyorCapacity();
    for (ConveyorBucket* bucket : buckets) {
        bucket->SetCapacity(capacity);
        bucket->UpgradeModel(level - 1);
    }
    if (EventManager::OnConveyorUpgrade.listenerCount() > 0) EventManager::OnConveyorUpgrade.Raise(level - 1);
}

void Conveyor::MoveStack() {
    const float step = Utilities::HexOffsetY();
    droppedResourceParent->SetPosition(droppedResourceParent->position() - engine::Vector3{0, step, 0});
    if (CameraController::Instance().IsVisible(coneyorUpPosition->position().y)) return;
    positionsParent->SetPosition(positionsParent->position() - engine::Vector3{0, step, 0});
}

std::vector<MineResourceData> Conveyor::GetStackresourcesToSave() const {
    std::vector<MineResourceData> saved;
    saved.reserve(droppedResources.size());
    for (const Resource* piece : droppedResources) {
        const engine::Vector3 p = piece->transform().position();
        saved.push_back({p.x, p.y, p.z, piece->poolTag});
    }
    return saved;
}

void Conveyor::AppendUnpaidResources(std::vector<MineResourceData>& saved) const {
    int slot = static_cast<int>(droppedResources.size());
    auto append = [&](const Resource& piece) {
        const engine::Vector3 p = droppedResourceParent->TransformPoint(StackSlot(slot++));
        saved.push_back({p.x, p.y, p.z, piece.poolTag});
    };
    for (const Minecart* cart : scene().ActiveComponents<Minecart>()) {
        for (const Resource* piece : cart->resources) append(*piece);
    }
    if (isStatic && !isPlayed && loadResource != nullptr) append(*loadResource);
}

void Conveyor::LoadStackResources(const std::vector<MineResourceData>& data) {
    const LevelData& record = CurrentMine::Record();
    droppedResourceParent->SetPosition(
        WithY(droppedResourceParent->position(), record.conveyorBucketsPosition));
    // The loop comes back at the height it had come down to, beside the stack, rather than at the top of
    // the mine, from where every load would be a hop of the whole depth. It is built in the start step.
    if (positionsParent != nullptr) {
        positionsParent->SetPosition(WithY(positionsParent->position(), record.conveyorCheckPositionsY));
    }
    droppedResources.reserve(droppedResources.size() + data.size());
    for (const MineResourceData& record : data) {
        IPoolObj* taken = PoolManager::TakeFromPool(record.PoolTag);
        auto* piece = taken != nullptr ? taken->GetSceneObject().GetComponent<Resource>() : nullptr;
        if (piece == nullptr) continue;  // the save check admits piece kinds only
        engine::Transform& t = piece->transform();
        // Sized detached, as a loose piece is: under the stack parent it keeps that size in the world.
        t.SetParent(nullptr, true);
        t.SetLocalScale({Resource::kRestoredScale, Resource::kRestoredScale, Resource::kRestoredScale});
        t.SetParent(droppedResourceParent, true);
        // The pile is packed: each piece lies on its own slot. A save of an older game may hold a piece
        // off its slot (left in the rock by the cart), which would otherwise come back there.
        t.SetLocalPosition(StackSlot(static_cast<int>(droppedResources.size())));
        piece->RestoreStacked();
        droppedResources.push_back(piece);
        size += piece->size;
    }
    ShowSize();
}

void Conveyor::Awake() {
    Singleton<Conveyor>::Awake();
    if (!HasInstance() || &Instance() != this) return;  // a duplicate, on its way out
    EventManager::OnConveyorUpgrade.Reserve(kUpgradeListeners);
    railsSubscription_ = Generator::OnRailsWanted.Subscribe([this](int layers) { SpawnRails(layers); });
    outOfViewSubscription_ =
        Generator::OnOutOfViewAbove.Subscribe([this](float height) { ReturnRailsAbove(height); });
}

void Conveyor::Start() {
    droppedResources.reserve(kStackReserve);
    upgradeSubscription_ =
        EventManager::OnLevelUpgrade.Subscribe([this](UpgradeButtonType type) { UpgradeLevel(type); });
    floorSubscription_ = MineCellsHandler::OnFloorChange.Subscribe([this] { MoveStack(); });
    BuildLoop();
}

float Conveyor::TopRaise() const {
    const engine::Vector3 up = coneyorUpPosition->position();
    const float perimeter =
        2 * (up.y - coneyorDownPosition->position().y) + 2 * (up.z - coneyorUpBackPosition->position().z);
    return perimeter - static_cast<float>(static_cast<int>(std::floor(perimeter)));
}

float Conveyor::LoopTopAboveParent() const {
    if (coneyorUpPosition == nullptr || positionsParent == nullptr) return 0;
    const float raise =
        loopBuilt_ || coneyorDownPosition == nullptr || coneyorUpBackPosition == nullptr ? 0 : TopRaise();
    return coneyorUpPosition->position().y + raise - positionsParent->position().y;
}

void Conveyor::BuildLoop() {
    if (coneyorUpPosition == nullptr || coneyorDownPosition == nullptr || coneyorUpBackPosition == nullptr)
        return;  // no loop in this scene
    const engine::Vector3 up = coneyorUpPosition->position();
    const engine::Vector3 down = coneyorDownPosition->position();
    const engine::Vector3 back = coneyorUpBackPosition->position();
    const float perimeter = 2 * (up.y - down.y) + 2 * (up.z - back.z);
    coneyorUpPosition->SetPosition(up + engine::Vector3{0, TopRaise(), 0});
    coneyorUpBackPosition->SetPosition(WithY(back, coneyorUpPosition->position().y));
    SpawnBuckets(perimeter / distanceBetweenBuckets);
    loopBuilt_ = true;

    level = CurrentMine::Record().conveyorLevel;
    const std::int32_t capacity = CurrentMine::ConveyorCapacity();
    for (ConveyorBucket* bucket : buckets) {
        bucket->SetCapacity(capacity);
        bucket->UpgradeModel(level - 1);
    }
    // The desk shows the buckets' real size from the first picture on, not only once its idle time is up.
    if (deskText != nullptr && !buckets.empty()) {
        deskText->SetText(WriteFraction(deskBuffer_, 0, buckets.front()->capacity));
    }
}

void Conveyor::SpawnBuckets(float count) {
    const engine::Vector3 down = coneyorDownPosition->localPosition();
    for (int i = 0; static_cast<float>(i) < count; ++i) {
        IPoolObj* taken = PoolManager::TakeFromPool(PoolTag::Bucket);
        auto* bucket = taken != nullptr ? taken->GetSceneObject().GetComponent<ConveyorBucket>() : nullptr;
        if (bucket == nullptr) return;  // the pool has logged it
        engine::Transform& t = bucket->transform();
        t.SetParent(positionsParent, true);
        buckets.push_back(bucket);
        bucket->resources.reserve(kBucketReserve);
        t.SetLocalPosition({down.x, down.y - static_cast<float>(i) * distanceBetweenBuckets, down.z});
        bucket->bucketDirection = t.up();
    }
    for (ConveyorBucket* bucket : buckets) {
        engine::Transform& t = bucket->transform();
        t.SetPosition(t.position() + engine::Vector3{0, kBucketsRaise, 0});
    }
}

void Conveyor::Update() {
    const float dt = time().deltaTime();
    deskTextResetTime += dt;
    if (deskTextResetTime > kDeskFallback && deskText != nullptr && !buckets.empty()) {
        deskText->SetText(WriteFraction(deskBuffer_, 0, buckets.front()->capacity));
    }
    ConveyorTuning tuning;
    if (isStatic) {  // only a load asks them
        tuning.loadTime = BalanceInspector::Instance().conveyorLoadTime;
        tuning.capacity = loadBucket->capacity;
        tuning.incomeValue = CurrentMine::IncomeValue();
    }
    ConveyorRules::Step(*this, tuning, *this, dt);
}

void Conveyor::MoveLoop(float dt) {
    const float loadingHeight = unloadPosition->position().y;
    const Corners corners = CornersNow();
    for (ConveyorBucket* bucket : buckets) {
        const engine::Transform& t = bucket->transform();
        if (SameDirection(bucket->bucketDirection, t.up()) &&
            ConveyorRules::TakesLoad(IsEmpty(), bucket->currentSize, bucket->capacity,
                                     t.position().y - loadingHeight)) {
            loadBucket = bucket;
            ConveyorRules::StartLoading(*this, *this);
            break;  // this bucket and the ones after it stay where they are this frame
        }
        MoveBucket(*bucket, dt, corners);
    }
}

Conveyor::Corners Conveyor::CornersNow() const {
    return {coneyorUpPosition->position(), coneyorUpBackPosition->position(), coneyorDownPosition->position(),
            coneyorDownBackPosition->position()};
}

void Conveyor::MoveBucket(ConveyorBucket& bucket, float dt, const Corners& corners) {
    engine::Transform& t = bucket.transform();
    const engine::Quaternion rotation = t.rotation();
    const engine::Vector3 up = rotation * engine::Vector3::up();
    const engine::Vector3 forward = rotation * engine::Vector3::forward();
    engine::Vector3& direction = bucket.bucketDirection;
    engine::Vector3 p = t.position();  // read again after each corner sets it
    // The four corners in order, each seeing what the one before did.
    if (p.y >= corners.up.y && SameDirection(direction, up)) {
        bucket.ClearBucket();
        t.SetPosition(corners.up);
        p = t.position();
        direction = -forward;
    }
    if (p.z <= corners.upBack.z && SameDirection(direction, -forward)) {
        t.SetPosition(corners.upBack);
        p = t.position();
        direction = -up;
    }
    if (p.y <= corners.downBack.y && SameDirection(direction, -up)) {
        t.SetPosition(WithY(p, corners.downBack.y));
        p = t.position();
        direction = forward;
    }
    if (p.z >= corners.down.z && SameDirection(direction, forward)) {
        t.SetPosition({p.x, p.y, corners.down.z});
        direction = up;
    }
    const engine::Vector3 local = t.localPosition();
    t.SetLocalPosition(engine::MoveTowards(local, local + direction, bucketsMoveSpeed * dt));
}

int Conveyor::TopSize() const {
    return droppedResources.back()->size;
}

int Conveyor::LoadFill() const {
    return loadBucket->currentSize;
}

// Takes the top piece of the stack into the bucket being filled and starts its flight.
void Conveyor::LoadTop() {
    Resource* piece = droppedResources.back();
    loadResource = piece;
    piece->LoadIntoBucket();
    loadBucket->LoadResource(piece);
    size -= piece->size;
    ShowLoad();
    deskTextResetTime = 0;
    startResPosition = piece->transform().localPosition();
    endResPosition = loadBucket->GetStackPosition();
    droppedResources.pop_back();
    ShowSize();
}

void Conveyor::PoseLoad(float share) {
    loadResource->transform().SetLocalPosition(
        MathParabola::Parabola(startResPosition, endResPosition, kLoadHop, share));
}

int Conveyor::LoadSize() const {
    return loadResource->size;
}

void Conveyor::Pay(float value, std::int32_t income) {
    loadResource->Pay();
    loadBucket->PlayFeedback(value);
    ++paidCount;
    paidIncome += income;
    MoneyHandler::Instance().AddMoney(income);
}

void Conveyor::LoadLanded() {
    loadResource->transform().SetLocalPosition(endResPosition);
}

void Conveyor::LoadingDone() {
    deskTextResetTime = 0;
}
