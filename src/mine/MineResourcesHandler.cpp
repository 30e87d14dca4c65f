#include "mine/MineResourcesHandler.h"

#include <algorithm>

#include "core/PoolManager.h"
#include "core/Utilities.h"
#include "engine/Time.h"
#include "engine/physics/BoxCollider.h"
#include "mine/Generator.h"
#include "mine/LevelManager.h"
#include "mine/MineCell.h"
#include "mine/MineCellsHandler.h"
#include "mine/Resource.h"
#include "mine/ResourceParabola.h"

namespace {
// Put-back pieces land strictly inside the drop bounds.
constexpr float kInside = 0.01f;
}  // namespace

void MineResourcesHandler::AddResource(Resource* item) {
    resources.push_back(item);
    ++thrownCount;
}

void MineResourcesHandler::RemoveResource(Resource* item) {
    auto it = std::find(resources.begin(), resources.end(), item);
    if (it != resources.end()) resources.erase(it);
}

std::vector<Resource*> MineResourcesHandler::GetResources(engine::Vector3 position) const {
    std::vector<Resource*> found;
    GetResources(position, found);
    return found;
}

void MineResourcesHandler::GetResources(engine::Vector3 position, std::vector<Resource*>& found) const {
    found.clear();
    for (Resource* piece : resources) {
        if (piece->isMoveToFloor || piece->isUsed || piece->isWaiting) continue;
        if (engine::Distance(piece->transform().position(), position) < kReach) found.push_back(piece);
    }
}

void MineResourcesHandler::LoadResources(const std::vector<MineResourceData>& data) {
    resources.reserve(resources.size() + data.size());
    for (const MineResourceData& record : data) {
        IPoolObj* taken = PoolManager::TakeFromPool(record.PoolTag);
        auto* piece = taken != nullptr ? taken->GetSceneObject().GetComponent<Resource>() : nullptr;
        if (piece == nullptr) continue;  // the save check admits piece kinds only
        engine::Transform& t = piece->transform();
        t.SetPosition({record.x, record.y, record.z});
        t.SetParent(nullptr, true);
        // Not the model's own size, five times what the player saw lying there.
        constexpr float s = Resource::kRestoredScale;
        t.SetLocalScale({s, s, s});
        // A restored piece lies as a landed one does: a physical body that falls onto whatever is below
        // now, not a kinematic one hanging where the floor under it was dug away before the save. One that
        // still lies on something starts at rest: a large save's pieces cost nothing until touched.
        piece->rb->SetUseGravity(true);
        piece->rb->SetKinematic(false);
        piece->rb->Sleep();
        piece->parabolaMovement->SetEnabled(false);  // as a landed piece's: physics has it now
        resources.push_back(piece);
    }
}

void MineResourcesHandler::Update() {
    if (resources.empty()) return;
    const float layer = Utilities::HexOffsetY();
    const float lowest = LevelManager::CurrentY() - kFallenLayers * layer;
    const float highest = LevelManager::CurrentY() + kStrandedLayers * layer;
    const float low = Resource::kDropMin - kOutsideLayers * layer;
    const float high = Resource::kDropMax + kOutsideLayers * layer;
    // At most one frame's worth is kept when none are due.
    returns_ = std::min(returns_ + time().deltaTime() * kReturnsPerSecond,
                        std::max(1.0f, time().deltaTime() * kReturnsPerSecond));
    for (int checked = 0; checked < kChecksPerFrame; ++checked) {
        if (nextCheck_ >= resources.size()) {
            nextCheck_ = 0;
            lyingInMine_ = countedInMine_;
            countedInMine_ = 0;
            returnedThisRound_ = 0;
            if (checked >= static_cast<int>(resources.size())) break;  // each piece once a frame at most
        }
        Resource& piece = *resources[nextCheck_++];
        // Flying pieces are the flight's, reserved ones the minecart's.
        if (piece.isMoveToFloor || piece.isUsed) continue;
        if (!piece.isWaiting) {
            const engine::Vector3 p = piece.transform().position();
            if (p.y >= lowest && p.y <= highest && p.x >= low && p.x <= high && p.z >= low && p.z <= high) {
                ++countedInMine_;
                continue;
            }
        }
        if (returns_ >= 1.0f && lyingInMine_ + returnedThisRound_ < kFloorCapacity) {
            PutBackOnTheFloor(piece);
            returns_ -= 1.0f;
            ++returnedThisRound_;
        } else if (!piece.isWaiting) {
            piece.isWaiting = true;  // no further fall, no cost
            if (auto* box = piece.gameObject().GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
        }
    }
}

void MineResourcesHandler::PutBackOnTheFloor(Resource& piece) {
    engine::Random& rng = random();
    const std::vector<MineCell*>& floor = MineCellsHandler::Instance().currentFloorCells;
    // Between two floors (the last cell broken, the next floor not taken yet) the floor's middle.
    engine::Vector3 spot{0.5f * (Resource::kDropMin + Resource::kDropMax), 0,
                         0.5f * (Resource::kDropMin + Resource::kDropMax)};
    if (!floor.empty()) {
        spot = floor[static_cast<std::size_t>(rng.Range(0, static_cast<int>(floor.size())))]
                   ->transform()
                   .position();
    }
    // Anywhere over the cell (cells touch), inside the drop bounds.
    const float half = 0.5f * Generator::kCellSpacing;
    const float x = std::clamp(spot.x + rng.Range(-half, half), Resource::kDropMin + kInside,
                               Resource::kDropMax - kInside);
    const float z = std::clamp(spot.z + rng.Range(-half, half), Resource::kDropMin + kInside,
                               Resource::kDropMax - kInside);
    piece.transform().SetPosition({x, LevelManager::CurrentY(), z});
    if (piece.isWaiting) {
        piece.isWaiting = false;
        if (auto* box = piece.gameObject().GetComponent<engine::BoxCollider>()) box->SetEnabled(true);
    }
    piece.rb->SetUseGravity(true);
    piece.rb->SetKinematic(false);
    piece.rb->SetVelocity(engine::Vector3::zero());
}

std::vector<MineResourceData> MineResourcesHandler::GetResourcesToSave(bool reserved) const {
    std::vector<MineResourceData> saved;
    saved.reserve(resources.size());
    for (const Resource* piece : resources) {
        if (!reserved && piece->isUsed) continue;
        const engine::Vector3 p = piece->transform().position();
        saved.push_back({p.x, p.y, p.z, piece->poolTag});
    }
    return saved;
}
