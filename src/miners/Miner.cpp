#include "miners/Miner.h"

#include <algorithm>
#include <cmath>

#include "core/Utilities.h"
#include "economy/BalanceInspector.h"
#include "economy/SpeedsHandler.h"
#include "engine/animation/Animator.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "mine/LevelManager.h"
#include "mine/MineCell.h"
#include "mine/MineCellsHandler.h"
#include "mine/MineResourcesHandler.h"
#include "miners/MinerListener.h"
#include "rules/MinerRules.h"

namespace {
using engine::Vector3;

constexpr engine::AnimatorHash kDig = engine::AnimatorStringToHash("Dig");
constexpr engine::AnimatorHash kMine4 = engine::AnimatorStringToHash("Mine4");

constexpr float kRayLift = 1.0f;
constexpr float kRayLength = 10.0f;
// A ground hit whose object lies this close to the ray's start does not move the stand point.
constexpr float kNearGround = 1.5f;

}  // namespace

void Miner::Start() {
    power = BalanceInspector::Instance().minerDamage;
}

void Miner::Update() {
    if (currentState == MinerState::RUNTOMERGE) {
        RunToMergePosition();
        return;
    }
    const MinerTuning tuning = MinerTuning::Now();
    const MinerState before = currentState;
    // The animator's pace and the facing first, as the step's hooks may play the animator.
    if (before == MinerState::MOVETOCELL) {
        SetAnimatorSpeed(SpeedsHandler::AnimationSpped() / tuning.moveTime);
        Face(currentCell->transform().position());
    } else if (before == MinerState::DIG) {
        SetAnimatorSpeed(kDigClipSeconds / tuning.diggingTime);
    }
    MinerRules::Step(*this, tuning, time().deltaTime(), *this);
    if (before != MinerState::MOVETOCELL) return;
    // The walk's pose; on arrival (the clock back at 0 for the swing) its end.
    const bool arrived = currentState == MinerState::DIG;
    Travel(movePosition, arrived ? movementTime : elapsedTime);
    if (arrived) {
        transform().SetRotation(rotation);
        SetDig(true);
    }
}

void Miner::Face(Vector3 point) {
    const Vector3 own = transform().position();
    lookPos = {point.x - own.x, 0.0f, point.z - own.z};
    rotation = engine::Quaternion::LookRotation(lookPos, Vector3::up());  // identity for a zero direction
}

void Miner::ClaimCell() {
    // May take the next floor first: the floor-change listeners run before this miner has its cell.
    currentCell = MineCellsHandler::Instance().GetMineCell(transform().position());
    currentCell->currentMiner = this;
    const Vector3 cellPosition = currentCell->transform().position();
    CalculateMovePosition(cellPosition);
    Face(cellPosition);
    startRotation = transform().rotation();
    startPosition = transform().position();
    currentCell->isUsed = true;
}

const std::vector<ResourceInMergeLevels>& Miner::PiecesPerHit() const {
    return BalanceInspector::Instance().resourcesInMerge;
}

std::size_t Miner::LoosePieces() const {
    return MineResourcesHandler::HasInstance() ? MineResourcesHandler::Instance().resources.size() : 0;
}

void Miner::HitCell(int damage) {
    currentCell->TakeDamage(damage);
}

void Miner::ThrowPiece(int kind) {
    currentCell->SpawnResource(MineCell::PieceTag(kind));
}

void Miner::HitThrown() {
    if (listener != nullptr) listener->OnMinerHit();
}

int Miner::CellHP() const {
    return currentCell->HP;
}

void Miner::NextSwing() {
    if (animator != nullptr) animator->Play(kMine4, -1, 0.0f);
}

void Miner::BreakCell() {
    currentCell->Destruct();
    currentCell = nullptr;
    if (listener != nullptr) listener->OnMinerBrokeCell();
    SetDig(false);
}

void Miner::CalculateMovePosition(Vector3 cellPosition) {
    movePosition = StandPointBeside(cellPosition);
}

Vector3 Miner::StandPointBeside(Vector3 cellPosition) {
    Vector3 stand = MinerRules::StandPoint(transform().position(), cellPosition);
    stand.y = cellPosition.y + Utilities::HexOffsetY();

    // Where the neighbour below the stand point is already dug, stand on whatever lies under it.
    const Vector3 origin{stand.x, stand.y + kRayLift, stand.z};
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(scene(), origin, Vector3::down(), kRayLength, groundLayers, hit)) {
        const Vector3 ground = hit.transform()->position();
        if (engine::Distance(ground, origin) > kNearGround) stand.y = ground.y + Utilities::HexOffsetY();
    }
    return stand;
}

void Miner::Travel(Vector3 target, float elapsed) {
    const float f = engine::Clamp01(elapsed / movementTime);
    transform().SetPosition(engine::LerpUnclamped(startPosition, target, f));
    // The turn is done in the first third of the way.
    transform().SetRotation(engine::Slerp(startRotation, rotation, elapsed / (movementTime / 3.0f)));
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
    Travel(mergePosition, elapsedTime);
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
