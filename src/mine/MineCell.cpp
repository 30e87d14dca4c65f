#include "mine/MineCell.h"

#include "core/PoolManager.h"
#include "core/Utilities.h"
#include "economy/BalanceInspector.h"
#include "mine/DestroyedCell.h"
#include "mine/LevelManager.h"
#include "mine/MineCellsHandler.h"
#include "mine/MineResourcesHandler.h"
#include "mine/Resource.h"
#include "mine/ResourceParabola.h"
#include "rules/MinerRules.h"

namespace {
// Pieces land inside the floor's width: a jitter that would carry one past the drop bounds is dropped.
constexpr float kJitter = MineCell::kJitter;

float KeepInside(float coordinate, float jitter) {
    return PieceFlight::LandingShift(coordinate, jitter, Resource::kDropMin, Resource::kDropMax);
}
}  // namespace

void MineCell::TakeDamage(int value) {
    if (damageFeedback != nullptr) damageFeedback->PlayFeedbacks();
    if (OnHit.listenerCount() > 0) OnHit.Raise(transform().position());
    HP -= value;
    UpdateCracks();
}

void MineCell::UpdateCracks() {
    // With three crack models, HP 5 changes nothing and HP 3 shows element 2. At HP 0 or below the
    // last crack stays visible. The test also keeps the index below in range, even for an empty
    // list.
    if (HP < 1 || HP > static_cast<int>(cracks.size())) return;
    for (engine::GameObject* crack : cracks) crack->SetActive(false);
    cracks[static_cast<std::size_t>(HP - 1)]->SetActive(true);
}

void MineCell::SpawnResource(int level) {
    MinerRules::ForEachPiece(BalanceInspector::Instance().Resources(level),
                             [this](int kind) { SpawnResource(PieceTag(kind)); });
}

PoolTag MineCell::PieceTag(int kind) {
    constexpr PoolTag kTags[] = {PoolTag::Resource, PoolTag::Resource2, PoolTag::Resource3};
    return kTags[kind];
}

void MineCell::SpawnResource(PoolTag tag) {
    IPoolObj* taken = PoolManager::TakeFromPool(tag);
    auto* piece = taken != nullptr ? taken->GetSceneObject().GetComponent<Resource>() : nullptr;
    if (piece == nullptr) return;  // a kind without a piece pool: the pool has logged it
    piece->Throw();

    const engine::Vector3 p = transform().position();
    engine::Random& rng = random();
    float dx = rng.Range(-kJitter, kJitter);
    float dz = rng.Range(-kJitter, kJitter);
    const float s = rng.Range(Resource::kMinScale, Resource::kMaxScale);
    engine::Transform& pieceTransform = piece->transform();
    // Detached before scaling, so that a piece coming back from a scaled parent gets exactly this size.
    pieceTransform.SetParent(nullptr, true);
    pieceTransform.SetLocalScale({s, s, s});
    // Each axis is checked by itself, against the cell's world position.
    dx = KeepInside(p.x, dx);
    dz = KeepInside(p.z, dz);
    const float targetHeight = LevelManager::CurrentY();

    // The piece is put at the cell before its flight starts, as it may come from anywhere in the
    // pool.
    pieceTransform.SetPosition(p);
    piece->parabolaMovement->StartMove({p.x + dx, targetHeight, p.z + dz});
    MineResourcesHandler::Instance().AddResource(piece);
}

void MineCell::Destruct() {
    // Both flags are set before the event, so listeners already see the cell as gone.
    // MineCellsHandler's search for the nearest cell skips by isUsed alone.
    isUsed = true;
    isDestroyed = true;
    if (OnBreak.listenerCount() > 0) OnBreak.Raise(transform().position());
    // The effect is optional: without one the cell is still removed and returned.
    if (IPoolObj* taken = PoolManager::TakeFromPool(PoolTag::DestroyedCell)) {
        if (auto* effect = taken->GetSceneObject().GetComponent<DestroyedCell>()) {
            effect->transform().SetPosition(transform().position());
            effect->StartDestroyEffect();
        }
    }
    // The cell leaves the floor's list before it returns to the pool, or the list could still hold
    // it when it is reused elsewhere. If the floor has already moved on, the removal does nothing.
    MineCellsHandler::Instance().RemoveCell(this);
    PoolManager::ReturnedToPool(this);
}

void MineCell::OnReturnedToPool() {
    for (engine::GameObject* crack : cracks) crack->SetActive(false);
    gameObject().SetActive(false);
}

void MineCell::OnTakeFromPool() {
    // HP is not restored here; Generator::PlaceCell sets it when it places the cell.
    isUsed = false;
    isDestroyed = false;
    gameObject().SetActive(true);
    // A recycled cell may come from a highlighted floor: it starts plain wherever it is placed next.
    if (mesh != nullptr) {
        if (engine::MaterialRef base = Utilities::BaseCellMaterial()) mesh->SetMaterial(std::move(base));
    }
}
