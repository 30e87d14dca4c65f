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
constexpr float kStopDistance = Minecart::kStopDistance;
constexpr float kUnloadDistance = Minecart::kUnloadDistance;
constexpr float kLeaveDistance = Minecart::kLeaveDistance;
constexpr float kResetLoadDelay = Minecart::kResetLoadDelay;
constexpr float kAngleWrap = Minecart::kAngleWrap;
constexpr float kHop = 1.5f;
constexpr float kEmptyUnloadStep = 0.1f;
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

void Minecart::Update() {
    const float dt = time().deltaTime();
    if (text != nullptr) text->SetText(WriteFraction(textBuffer_, currentSize, maxSize));
    FollowHeight(dt);
    if (currentState == TrolleyState::MOVETOTARGET) {
        Drive(dt);
    } else if (currentState == TrolleyState::UNLOAD) {
        Unload(dt);
    }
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

void Minecart::Drive(float dt) {
    // A full stack takes nothing more until the buckets have made room: the cart goes round with its load.
    const bool unloadNow = DistanceToUnload() <= kStopDistance && !IsEmpty() &&
                           Conveyor::Instance().droppedResources.size() < PieceLimits::kStackPlayCap &&
                           (moevToUnload || !MineResourcesHandler::HaveResources() || currentSize >= maxSize);
    if (unloadNow) {
        Approach(dt);
    } else {
        DriveCircuit(dt);
    }
}

void Minecart::DriveCircuit(float dt) {
    const float distance = DistanceToUnload();
    if (distance > kLeaveDistance) canUnload = true;
    if (!IsEmpty() && canUnload && distance <= kStopDistance) {
        canUnload = false;
        moevToUnload = true;
        Invoke("ResetLoad", kResetLoadDelay, [this] { ResetLoad(); });
    }
    const engine::Vector3 center = rotationCenter->position();
    posX = center.x + engine::portable::Cos(angle) * rotationRaduis;
    posZ = center.z + engine::portable::Sin(angle) * rotationRaduis;

    engine::Transform& t = transform();
    const engine::Vector3 p = t.position();
    const engine::Vector3 point{posX, p.y, posZ};
    direction = point - p;
    t.SetPosition(engine::MoveTowards(p, point, moveSpeed * dt));
    angle += dt * angularSpeed;
    if (angle >= kAngleWrap) angle = 0;
    t.SetRotation(
        engine::RotateTowards(t.rotation(), engine::Quaternion::LookRotation(direction), rotationSpeed * dt));
    // Nor does it load more: what it carries is saved with the stack, which must stay within a save's limit.
    if (!moevToUnload && Conveyor::Instance().droppedResources.size() < PieceLimits::kStackPlayCap) PickUp();
}

void Minecart::PickUp() {
    MineResourcesHandler::Instance().GetResources(transform().position(), inReach_);
    for (Resource* piece : inReach_) {
        if (piece->place() != PiecePlace::Lying) continue;
        if (currentSize >= maxSize) {
            moevToUnload = true;
            break;
        }
        if (currentSize + piece->size > maxSize) continue;
        Carry(*piece);
        piece->Reserve();
        resources.push_back(piece);
        StartRoutine(MoveResourceToTrolley(piece));
        currentSize += piece->size;
        ++collectedCount;
    }
}

void Minecart::Approach(float dt) {
    moevToUnload = true;
    targetPosition = Conveyor::CartMovePosition();
    engine::Transform& t = transform();
    const engine::Vector3 p = t.position();
    rotation = engine::Quaternion::LookRotation({targetPosition.x - p.x, 0, targetPosition.z - p.z});
    elapsedTime += dt;
    t.SetPosition(engine::MoveTowards(p, p + t.forward(), moveSpeed * dt));
    const engine::Quaternion turned = engine::Slerp(t.rotation(), rotation, elapsedTime / unloadRotationTime);
    t.SetRotation(engine::Quaternion::Euler(0, turned.EulerAngles().y, 0));  // the heading only, no tilt

    if (DistanceToUnload() > kUnloadDistance) return;
    if (!IsEmpty()) StartThrow(*resources.back());
    endResPosition = Conveyor::Instance().GetStackPosition();
    unloadOneResoureTime =
        IsEmpty() ? kEmptyUnloadStep
                  : BalanceInspector::Instance().cartUnloadTime / static_cast<float>(resources.size());
    loadDifferenceTime = 0;
    currentState = TrolleyState::UNLOAD;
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
}

void Minecart::Unload(float dt) {
    elapsedTime += dt;
    Conveyor& conveyor = Conveyor::Instance();
    // The landing slot follows the stack: a bucket taking the top piece meanwhile frees the slot below.
    endResPosition = conveyor.GetStackPosition();
    // The parameter is the time itself, not its share of the step.
    if (currentResource != nullptr) {
        currentResource->transform().SetLocalPosition(
            MathParabola::Parabola(startResPosition, endResPosition, kHop, elapsedTime));
    }
    if (elapsedTime < unloadOneResoureTime) return;

    const float steps = elapsedTime / unloadOneResoureTime;
    int due = static_cast<int>(std::floor(steps));
    loadDifferenceTime += steps - static_cast<float>(due);
    if (loadDifferenceTime > 1) {
        loadDifferenceTime -= 1;
        ++due;
    }
    elapsedTime = 0;
    for (int i = 0; i < due; ++i) {
        if (IsEmpty()) {
            canUnload = false;
            currentState = TrolleyState::MOVETOTARGET;
            return;
        }
        if (currentSize - currentResource->size < 0) {
            currentSize = 0;
            moevToUnload = false;
            canUnload = false;
            currentState = TrolleyState::MOVETOTARGET;
            currentResource->transform().SetParent(Conveyor::ResourcesParent(), true);
            return;
        }
        currentSize -= currentResource->size;
        Resource* landed = currentResource;
        landed->transform().SetLocalPosition(conveyor.GetStackPosition());  // the free slot as it lands
        MineResourcesHandler::Instance().RemoveResource(landed);
        landed->Stack();
        conveyor.AddDroppedResource(landed);
        resources.pop_back();
        landed->transform().SetParent(Conveyor::ResourcesParent(), true);
        if (IsEmpty()) {
            canUnload = false;
            moevToUnload = false;
            currentState = TrolleyState::MOVETOTARGET;
            return;
        }
        StartThrow(*resources.back());
        endResPosition = conveyor.GetStackPosition();
    }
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
