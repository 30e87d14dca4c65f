#include "mine/MineResourcesHandler.h"

#include <algorithm>

#include "core/PoolManager.h"
#include "mine/Resource.h"

namespace {
// The middle of the sizes a hit throws (0.15 to 0.25, MineCell).
constexpr float kRestoredPieceScale = 0.2f;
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
        if (piece->isMoveToFloor || piece->isUsed) continue;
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
        // The size is not saved: without this a new piece object would come back at its template's size,
        // several times a thrown piece's, and burst out of the pile it was saved in.
        t.SetLocalScale({kRestoredPieceScale, kRestoredPieceScale, kRestoredPieceScale});
        // A restored piece lies as a landed one does: a physical body that falls onto whatever is below
        // now, not a kinematic one hanging where the floor under it was dug away before the save.
        piece->rb->SetUseGravity(true);
        piece->rb->SetKinematic(false);
        resources.push_back(piece);
    }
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
