#include "transport/Minecart.h"

#include <cmath>
#include <limits>

#include "core/EventManager.h"
#include "core/MathParabola.h"
#include "core/Utilities.h"
#include "core/VectorExtension.h"
#include "economy/BalanceInspector.h"
#include "economy/CurrentMine.h"
#include "economy/PieceLimits.h"
#include "engine/Log.h"
#include "engine/ObjectRef.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/math/PortableMath.h"
#include "engine/physics/Physics.h"
#include "mine/LevelManager.h"
#include "mine/MineResourcesHandler.h"
#include "mine/Resource.h"
#include "transport/Conveyor.h"
#include "transport/ModelTiers.h"

namespace {
constexpr float kRayLength = 10;
constexpr float kHop = 1.5f;
constexpr std::size_t kCarriedReserve = 64;

void Carry(Resource& piece) {
    piece.rb->SetUseGravity(false);
    piece.rb->SetKinematic(true);
}
}  // namespace

void Minecart::Start() {
    resources.reserve(kCarriedReserve);
    inReach_.reserve(kCarriedReserve);
    mainCam = engine::Camera::main(scene());
    maxSize = CurrentMine::MinecartSize();
    ReserveForLoad();
    // Down on the floor of a restored mine (the depth is the floor's top): its ground rays reach a few
    // layers only, and a cart left at the top of a deep mine would never find the floor again.
    if (LevelManager::HasInstance()) {
        const engine::Vector3 p = transform().position();
        if (LevelManager::CurrentY() < p.y) transform().SetPosition({p.x, LevelManager::CurrentY(), p.z});
    }
    upgradeSubscription_ =
        EventManager::OnLevelUpgrade.Subscribe([this](UpgradeButtonType type) { UpdateMaxSize(type); });
    currentState = TrolleyState::MOVETOTARGET;
    angle = kStartAngle;
    level = CurrentMine::Record().trolleyLevel;
    UpdateModel(level - 1);
}

void Minecart::UpdateMaxSize(UpgradeButtonType type) {
    if (type != UpgradeButtonType::MINECART) return;
    level = CurrentMine::Record().trolleyLevel;
    maxSize = CurrentMine::MinecartSize();
    ReserveForLoad();
    UpdateModel(level - 1);
}

void Minecart::ReserveForLoad() {
    // Room for a full load (every piece is at least one unit), so that taking a piece allocates nothing.
    if (maxSize <= 0) return;
    const auto room = static_cast<std::size_t>(maxSize);
    resources.reserve(room);
    inReach_.reserve(room);
    transform().ReserveChildren(room);
}

void Minecart::UpdateModel(int zeroBasedLevel) {
    ShowModelTier(models, zeroBasedLevel);
}

float Minecart::DistanceToUnload() const {
    const engine::Vector3 p = transform().position();
    const engine::Vector3 spot = Conveyor::CartMovePosition();
    return engine::portable::Hypot(p.x - spot.x, p.z - spot.z);
}

void Minecart::ResetLoad() {
    engine::Log::Info("Reset unload state!");
    canUnload = true;
}

MinecartTuning Minecart::Tuning() const {
    MinecartTuning tuning;
    if (rotationCenter != nullptr) {
        const engine::Vector3 center = rotationCenter->position();
        tuning.centerX = center.x;
        tuning.centerZ = center.z;
    }
    tuning.radius = rotationRaduis;
    tuning.angularSpeed = angularSpeed;
    tuning.capacity = maxSize;
    tuning.unloadTime = BalanceInspector::Instance().cartUnloadTime;
    return tuning;
}

void Minecart::Update() {
    const float dt = time().deltaTime();
    if (text != nullptr) text->SetText(WriteFraction(textBuffer_, currentSize, maxSize));
    FollowHeight(dt);
    MinecartRules::Step(*this, Tuning(), *this, dt);
}

void Minecart::LateUpdate() {
    if (canvas == nullptr || mainCam == nullptr) return;
    const engine::Vector3 target = transform().position() + mainCam->transform().forward();
    canvas->SetRotation(engine::Quaternion::LookRotation(target - canvas->position()));
}

void Minecart::FollowHeight(float dt) {
    engine::Scene& world = scene();
    engine::RaycastHit hit;
    bool found = engine::Physics::Raycast(world, forwardRayPosition->position(), engine::Vector3::down(),
                                          kRayLength, groundRaycastLayers, hit);
    if (!found) {
        found = engine::Physics::Raycast(world, downRayPosition->position(), engine::Vector3::down(),
                                         kRayLength, groundRaycastLayers, hit);
    }
    engine::Transform& t = transform();
    const engine::Vector3 p = t.position();
    // The cart rides on top of the cell under it, whose origin is its bottom face.
    const float height = found ? hit.transform()->position().y + Utilities::HexOffsetY() : p.y;
    targetHeightPosition = engine::SmoothDamp(p, {p.x, height, p.z}, heightVelocity, heightChangeTime,
                                              std::numeric_limits<float>::infinity(), dt);
    t.SetPosition(targetHeightPosition);
}

bool Minecart::StackHasRoom() const {
    return Conveyor::Instance().droppedResources.size() < PieceLimits::kStackPlayCap;
}

bool Minecart::LooseLeft() const {
    return MineResourcesHandler::HaveResources();
}

void Minecart::ScheduleReset(float delay) {
    Invoke("ResetLoad", delay, [this] { ResetLoad(); });
}

void Minecart::DriveToward(float x, float z, float dt) {
    posX = x;
    posZ = z;
    engine::Transform& t = transform();
    const engine::Vector3 p = t.position();
    const engine::Vector3 point{posX, p.y, posZ};
    direction = point - p;
    t.SetPosition(engine::MoveTowards(p, point, moveSpeed * dt));
    t.SetRotation(
        engine::RotateTowards(t.rotation(), engine::Quaternion::LookRotation(direction), rotationSpeed * dt));
}

void Minecart::PickUp() {
    MineResourcesHandler::Instance().GetResources(transform().position(), inReach_);
    const MinecartTuning tuning = Tuning();
    for (Resource* piece : inReach_) {
        if (piece->place() != PiecePlace::Lying) continue;
        const MinecartRules::Offered offered = MinecartRules::Offer(*this, tuning, piece->size);
        if (offered == MinecartRules::Offered::Full) break;
        if (offered == MinecartRules::Offered::TooBig) continue;
        Carry(*piece);
        piece->Reserve();
        resources.push_back(piece);
        StartRoutine(MoveResourceToTrolley(piece));
        ++collectedCount;
    }
}

void Minecart::Approach(float dt) {
    targetPosition = Conveyor::CartMovePosition();
    engine::Transform& t = transform();
    const engine::Vector3 p = t.position();
    rotation = engine::Quaternion::LookRotation({targetPosition.x - p.x, 0, targetPosition.z - p.z});
    t.SetPosition(engine::MoveTowards(p, p + t.forward(), moveSpeed * dt));
    const engine::Quaternion turned = engine::Slerp(t.rotation(), rotation, elapsedTime / unloadRotationTime);
    t.SetRotation(engine::Quaternion::Euler(0, turned.EulerAngles().y, 0));  // the heading only, no tilt
}

// The piece leaves the cart for the stack: carried, under the stack's parent, from where it lies now. One
// thrown before its pick-up flight arrived is no longer the floor's either.
void Minecart::StartThrow(Resource& piece) {
    currentResource = &piece;
    piece.ThrowToStack();
    MineResourcesHandler::Instance().RemoveResource(&piece);
    Carry(piece);
    piece.transform().SetParent(Conveyor::ResourcesParent(), true);
    startResPosition = piece.transform().localPosition();
    endResPosition = Conveyor::Instance().GetStackPosition();
}

void Minecart::PoseThrow() {
    // The landing slot follows the stack: a bucket taking the top piece meanwhile frees the slot below.
    endResPosition = Conveyor::Instance().GetStackPosition();
    // The parameter is the time itself, not its share of the step.
    if (currentResource != nullptr) {
        currentResource->transform().SetLocalPosition(
            MathParabola::Parabola(startResPosition, endResPosition, kHop, elapsedTime));
    }
}

int Minecart::ThrownSize() const {
    return currentResource->size;
}

void Minecart::LandThrown() {
    Conveyor& conveyor = Conveyor::Instance();
    Resource* landed = currentResource;
    landed->transform().SetLocalPosition(conveyor.GetStackPosition());  // the free slot as it lands
    MineResourcesHandler::Instance().RemoveResource(landed);
    landed->Stack();
    conveyor.AddDroppedResource(landed);
    resources.pop_back();
    landed->transform().SetParent(Conveyor::ResourcesParent(), true);
}

void Minecart::DropThrown() {
    currentResource->transform().SetParent(Conveyor::ResourcesParent(), true);
}

engine::Routine Minecart::MoveResourceToTrolley(Resource* item) {
    // A full pool discards what it is given back: should the piece be freed during its flight, the
    // reference reads null and the flight stops.
    engine::ObjectRef<Resource> piece(item);
    engine::Transform& cart = transform();
    item->transform().SetParent(&cart, true);
    // The flight is the piece's only mover while the piece is the cart's: thrown onto the stack before
    // it arrives (its parent is then the stack's), it is the throw's, and the flight lets go of it.
    auto inCart = [&] { return piece && piece->transform().parent() == &cart; };
    const engine::Vector3 start = item->transform().localPosition();
    const engine::Vector3 end = VectorExtension::GetStackPosition(
        resPosition->localPosition(), static_cast<int>(resources.size()), xSize, zSize, positionMultipler,
        positionMultipler, positionMultipler);
    float t = 0;
    while (t < collectTime) {
        co_await engine::EndOfFrame{};
        if (!inCart()) co_return;
        piece->transform().SetLocalPosition(MathParabola::Parabola(start, end, kHop, t / collectTime));
        t += time().deltaTime();
    }
    if (!inCart()) co_return;
    piece->ArriveInCart();
    MineResourcesHandler::Instance().RemoveResource(piece.get());
    if (currentState == TrolleyState::UNLOAD) {
        piece->transform().SetParent(Conveyor::ResourcesParent(), true);
    } else {
        piece->transform().SetParent(&cart, true);
        piece->transform().SetLocalPosition(end);
    }
}
