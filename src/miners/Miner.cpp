#include "miners/Miner.h"

#include <algorithm>
#include <cmath>

#include "core/Utilities.h"
#include "economy/BalanceInspector.h"
#include "economy/PieceLimits.h"
#include "economy/SpeedsHandler.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "mine/LevelManager.h"
#include "mine/MineCell.h"
#include "mine/MineCellsHandler.h"
#include "mine/MineResourcesHandler.h"
#include "miners/MinerListener.h"

namespace {
using engine::Vector3;

constexpr engine::AnimatorHash kDig = engine::AnimatorStringToHash("Dig");
constexpr engine::AnimatorHash kMine4 = engine::AnimatorStringToHash("Mine4");

// The grid's outer rows and columns: a miner standing on such a cell steps inwards.
constexpr double kLowEdge = -1.9;
constexpr double kHighEdge = 2.5;
constexpr float kRayLift = 1.0f;
constexpr float kRayLength = 10.0f;
// A ground hit whose object lies this close to the ray's start does not move the stand point.
constexpr float kNearGround = 1.5f;

float Sign(float v) {
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// To one decimal place, ties to even (the default rounding mode), then compared with an edge.
bool OnEdge(float coordinate, double edge) {
    const double rounded = std::nearbyint(static_cast<double>(coordinate) * 10.0) / 10.0;
    return std::fabs(rounded - edge) < 1e-6;
}
}  // namespace

void Miner::Start() {
    power = BalanceInspector::Instance().minerDamage;
}

void Miner::Update() {
    switch (currentState) {
        case MinerState::SEARCH:
            GetNextCell();
            break;
        case MinerState::DIG:
            Dig();
            break;
        case MinerState::MOVETOCELL:
            MoveToCell();
            break;
        case MinerState::RUNTOMERGE:
            RunToMergePosition();
            break;
        default:
            break;
    }
}

void Miner::Face(Vector3 point) {
    const Vector3 own = transform().position();
    lookPos = {point.x - own.x, 0.0f, point.z - own.z};
    rotation = engine::Quaternion::LookRotation(lookPos, Vector3::up());  // identity for a zero direction
}

void Miner::GetNextCell() {
    // May take the next floor first: the floor-change listeners run before this miner has its cell.
    currentCell = MineCellsHandler::Instance().GetMineCell(transform().position());
    currentCell->currentMiner = this;
    const Vector3 cellPosition = currentCell->transform().position();
    CalculateMovePosition(cellPosition);
    Face(cellPosition);
    startRotation = transform().rotation();
    startPosition = transform().position();
    currentCell->isUsed = true;
    currentState = MinerState::MOVETOCELL;
}

void Miner::CalculateMovePosition(Vector3 cellPosition) {
    const Vector3 own = transform().position();
    movePosition = cellPosition;
    const float sx = Sign(cellPosition.x - own.x);
    const float sz = Sign(cellPosition.z - own.z);
    if (cellPosition.x - own.x == 0.0f && cellPosition.z - own.z == 0.0f) {
        // Standing on the cell itself: step beside it, into the grid.
        const bool lowX = OnEdge(cellPosition.x, kLowEdge);
        const bool highZ = OnEdge(cellPosition.z, kHighEdge);
        const bool highX = OnEdge(cellPosition.x, kHighEdge);
        const bool lowZ = OnEdge(cellPosition.z, kLowEdge);
        if (!lowX && !highZ && !highX && !lowZ) {
            movePosition.x += 1.0f;
        } else {
            if (lowX) movePosition.x += 1.0f;
            if (highZ) movePosition.z -= 1.0f;
            if (highX) movePosition.x -= 1.0f;
            if (lowZ) movePosition.z += 1.0f;
        }
    }
    movePosition.x -= sx;
    movePosition.z -= sz;
    movePosition.y = cellPosition.y + Utilities::HexOffsetY();

    // Where the neighbour below the stand point is already dug, stand on whatever lies under it.
    const Vector3 origin{movePosition.x, movePosition.y + kRayLift, movePosition.z};
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(scene(), origin, Vector3::down(), kRayLength, groundLayers, hit)) {
        const Vector3 ground = hit.transform()->position();
        if (engine::Distance(ground, origin) > kNearGround)
            movePosition.y = ground.y + Utilities::HexOffsetY();
    }
}

void Miner::Travel(Vector3 target) {
    const float f = engine::Clamp01(elapsedTime / movementTime);
    transform().SetPosition(engine::LerpUnclamped(startPosition, target, f));
    // The turn is done in the first third of the way.
    transform().SetRotation(engine::Slerp(startRotation, rotation, elapsedTime / (movementTime / 3.0f)));
}

void Miner::MoveToCell() {
    // Read every frame: a tap boost shortens the rest of the walk at once.
    movementTime = SpeedsHandler::MinerMoveTime();
    SetAnimatorSpeed(SpeedsHandler::AnimationSpped() / movementTime);
    Face(currentCell->transform().position());
    elapsedTime += time().deltaTime();
    Travel(movePosition);
    if (elapsedTime >= movementTime) {
        transform().SetRotation(rotation);
        elapsedTime = 0.0f;
        isAttackCell = true;
        currentState = MinerState::DIG;
        SetDig(true);
    }
}

void Miner::Dig() {
    diggingTime = SpeedsHandler::MinerDiggingTime();
    SetAnimatorSpeed(kDigClipSeconds / diggingTime);
    elapsedTime += time().deltaTime();
    // The hit and the end of the swing are checked in this order, so one long frame can do both.
    if (isAttackCell && elapsedTime >= diggingTime * kHitFraction) {
        // A mine full of loose pieces: the swing waits at the hit until the minecart has made room.
        if (MineResourcesHandler::HasInstance() &&
            MineResourcesHandler::Instance().resources.size() >= PieceLimits::kLoosePlayCap) {
            elapsedTime = diggingTime * kHitFraction;
            return;
        }
        isAttackCell = false;
        currentCell->TakeDamage(power);
        currentCell->SpawnResource(level + 1);
        if (listener != nullptr) listener->OnMinerHit();
    }
    if (elapsedTime >= diggingTime) {
        isAttackCell = true;
        elapsedTime = 0.0f;  // the time past the swing's end is dropped
        if (currentCell->HP > 0) {
            if (animator != nullptr) animator->Play(kMine4, -1, 0.0f);
        } else {
            currentCell->Destruct();
            currentCell = nullptr;
            if (listener != nullptr) listener->OnMinerBrokeCell();
            currentState = MinerState::SEARCH;
            SetDig(false);
        }
    }
}

void Miner::StartMerge(Vector3 position, bool upgraded) {
    if (currentCell != nullptr) {
        if (currentCell->HP > 0) {
            currentCell->currentMiner.reset();
            currentCell->isUsed = false;
            MineCellsHandler::Instance().AddMineCell(currentCell);
        } else {
            // Its last hit has landed: the cell breaks now rather than waiting for the swing's end.
            currentCell->Destruct();
            if (listener != nullptr) listener->OnMinerBrokeCell();
        }
        currentCell = nullptr;
    }
    currentState = MinerState::RUNTOMERGE;
    startPosition = transform().position();
    startRotation = transform().rotation();
    mergePosition = {position.x, LevelManager::CurrentY(), position.z};
    elapsedTime = 0.0f;
    isUpgraded = upgraded;
    SetDig(false);
}

void Miner::RunToMergePosition() {
    movementTime = kMergeRunTime;
    SetAnimatorSpeed(SpeedsHandler::AnimationSpped() / kMergeRunTime);
    Face(mergePosition);
    elapsedTime += time().deltaTime();
    Travel(mergePosition);
    if (elapsedTime < kMergeRunTime) return;
    if (!isUpgraded) {
        scene().Destroy(gameObject());
        return;
    }
    currentState = MinerState::SEARCH;
    ShowPickaxe(level, false);
    level += 1;
    if (listener != nullptr) listener->OnMergeRunEnded(*this);
    ShowPickaxe(level, true);
    // Models of the levels passed on the way stay on.
    if (level < static_cast<int>(models.size())) {
        if (level >= 1) models[static_cast<std::size_t>(level - 1)]->SetActive(true);
    } else {
        if (glove1 != nullptr) glove1->SetActive(true);
        if (glove2 != nullptr) glove2->SetActive(true);
    }
    elapsedTime = 0.0f;
}

void Miner::LoadLevel(int levelValue) {
    level = levelValue;
    ShowPickaxe(0, false);
    ShowPickaxe(level, true);
    if (level < 1) return;
    if (level < static_cast<int>(models.size())) {
        models[static_cast<std::size_t>(level - 1)]->SetActive(true);
    } else if (level > 1) {
        if (glove1 != nullptr) glove1->SetActive(true);
        if (glove2 != nullptr) glove2->SetActive(true);
    }
}

void Miner::ShowPickaxe(int index, bool shown) {
    if (pickaxes.empty()) return;
    // Past the last pickaxe the last one stands for the level; a level below 0 (which no valid save
    // holds) shows the first, so that a miner never goes empty-handed.
    const int last = static_cast<int>(pickaxes.size()) - 1;
    pickaxes[static_cast<std::size_t>(std::clamp(index, 0, last))]->SetActive(shown);
}

void Miner::SetAnimatorSpeed(float speed) {
    if (animator != nullptr) animator->speed = speed;
}

void Miner::SetDig(bool dig) {
    if (animator != nullptr) animator->SetBool(kDig, dig);
}
