#include "mine/MineResourcesHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

#include "core/PoolManager.h"
#include "core/Utilities.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "mine/Generator.h"
#include "mine/LevelManager.h"
#include "mine/MineCell.h"
#include "mine/MineCellsHandler.h"
#include "mine/Resource.h"
#include "mine/ResourceParabola.h"

namespace {
// Put-back pieces land strictly inside the drop bounds.
constexpr float kInside = 0.01f;
// A piece whose middle lies this far inside a cell's box is inside the cell (one lying on it is not).
constexpr float kInsideCell = 0.01f;

// A piece out of physics is hidden too: nothing holds it where it stopped, so drawn it would hang in the air.
void SetBoxEnabled(Resource& piece, bool enabled) {
    if (auto* box = piece.gameObject().GetComponent<engine::BoxCollider>()) box->SetEnabled(enabled);
    if (piece.mesh != nullptr) piece.mesh->SetEnabled(enabled);
}

// The restored pieces already placed, hashed by cubes of kOverlap, so that "is one this close" looks at
// 27 cubes whatever the count.
class PlacedSpots {
  public:
    explicit PlacedSpots(std::size_t count) { spots_.reserve(count); }

    bool Near(engine::Vector3 p) const {
        const Cube c = CubeOf(p);
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dz = -1; dz <= 1; ++dz) {
                    const auto [first, last] = spots_.equal_range(Key({c.x + dx, c.y + dy, c.z + dz}));
                    for (auto it = first; it != last; ++it) {
                        const engine::Vector3 d = it->second - p;
                        if (std::abs(d.x) < kNear && std::abs(d.y) < kNear && std::abs(d.z) < kNear)
                            return true;
                    }
                }
            }
        }
        return false;
    }
    void Add(engine::Vector3 p) { spots_.emplace(Key(CubeOf(p)), p); }

  private:
    static constexpr float kNear = MineResourcesHandler::kOverlap;
    struct Cube {
        std::int64_t x, y, z;
    };
    // Saved positions are within +-1e6 (the save check), so the cubes fit 24 bits and a sign each.
    static Cube CubeOf(engine::Vector3 p) {
        const auto cube = [](float v) { return static_cast<std::int64_t>(std::floor(v / kNear)); };
        return {cube(p.x), cube(p.y), cube(p.z)};
    }
    static std::uint64_t Key(Cube c) {
        constexpr std::uint64_t kMask = (std::uint64_t{1} << 21) - 1;
        return (static_cast<std::uint64_t>(c.x) & kMask) | ((static_cast<std::uint64_t>(c.y) & kMask) << 21) |
               ((static_cast<std::uint64_t>(c.z) & kMask) << 42);
    }
    std::unordered_multimap<std::uint64_t, engine::Vector3> spots_;
};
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
    // The pieces in physics first: taking them first keeps the floor's heap small, and those waiting out of
    // physics cost nothing where they are.
    for (Resource* piece : resources) {
        if (piece->place() != PiecePlace::Lying || piece->isWaiting) continue;
        if (engine::Distance(piece->transform().position(), position) < kReach) found.push_back(piece);
    }
    for (Resource* piece : resources) {
        if (piece->place() != PiecePlace::Lying || !WaitsOnTheFloor(*piece)) continue;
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
        piece->parabolaMovement->SetEnabled(false);  // as a landed piece's: physics has it now
        piece->RestoreLying();
        // Out of physics until SettleRestored has seen where it lies.
        piece->isWaiting = true;
        piece->isRestoring = true;
        SetBoxEnabled(*piece, false);
        resources.push_back(piece);
    }
}

void MineResourcesHandler::SettleRestored() {
    restoring_.clear();
    nextRestore_ = 0;
    // Lowest first, so that a pile comes back from the bottom up, each piece onto those under it; pieces
    // at one height in the save's order.
    std::vector<std::pair<float, std::size_t>> order;
    for (std::size_t i = 0; i < resources.size(); ++i) {
        if (resources[i]->isRestoring) order.emplace_back(resources[i]->transform().position().y, i);
    }
    std::sort(order.begin(), order.end());
    restoring_.reserve(order.size());
    for (const auto& [height, index] : order) restoring_.push_back(resources[index]);
    PlacedSpots placed(restoring_.size());
    std::size_t kept = 0;
    // The cells are back, but their handler's own start-up step, which registers it, may not have run yet.
    ReadCellBottoms(MineCellsHandler::HasInstance() ? &MineCellsHandler::Instance()
                                                    : scene().FindObjectOfType<MineCellsHandler>());
    for (Resource* piece : restoring_) {
        const engine::Vector3 p = piece->transform().position();
        if (!InMine(p) || InsideACell(*piece) || placed.Near(p)) {
            piece->isRestoring = false;  // waits, as a fallen piece, to be put back on the floor
            LayOnTheFloor(*piece);
            continue;
        }
        placed.Add(p);
        restoring_[kept++] = piece;
    }
    restoring_.resize(kept);
    AdmitRestored(kRestoresPerFrame);
}

void MineResourcesHandler::AdmitRestored(int count) {
    // As many as the floor has room for, counted as the put-backs are.
    count = std::min(count, kFloorCapacity - lyingInMine_ - returnedThisRound_);
    for (; count > 0 && nextRestore_ < restoring_.size(); --count) {
        Resource& piece = *restoring_[nextRestore_++];
        if (!piece.isRestoring) continue;  // gone back to its pool meanwhile
        piece.isRestoring = false;
        piece.isWaiting = false;
        ++returnedThisRound_;
        SetBoxEnabled(piece, true);
        // One that still lies on something starts at rest: a large save's pieces cost nothing until touched.
        piece.rb->Sleep();
    }
    if (nextRestore_ >= restoring_.size()) {
        restoring_ = {};
        nextRestore_ = 0;
    }
}

bool MineResourcesHandler::InMine(engine::Vector3 p) const {
    const float layer = Utilities::HexOffsetY();
    const float lowest = LevelManager::CurrentY() - kFallenLayers * layer;
    const float highest = LevelManager::CurrentY() + kStrandedLayers * layer;
    const float low = Resource::kDropMin - kOutsideLayers * layer;
    const float high = Resource::kDropMax + kOutsideLayers * layer;
    return p.y >= lowest && p.y <= highest && p.x >= low && p.x <= high && p.z >= low && p.z <= high;
}

// Checked against the floor's standing cells and the layer under them: deeper pieces are out of the mine.
void MineResourcesHandler::ReadCellBottoms(const MineCellsHandler* cells) {
    cellBottoms_.clear();
    if (cells == nullptr) return;
    const MineCellsHandler& handler = *cells;
    for (const MineCell* cell : handler.currentFloorCells)
        cellBottoms_.push_back(cell->transform().position());
    const std::size_t below = std::min<std::size_t>(handler.cells.size(), MineCellsHandler::kFloorCells);
    for (std::size_t i = 0; i < below; ++i) cellBottoms_.push_back(handler.cells[i]->transform().position());
    // The heights between which a piece's middle can be inside one of them: most pieces lie above them all.
    const float height = Utilities::HexOffsetY();
    insideLow_ = std::numeric_limits<float>::infinity();
    insideHigh_ = -std::numeric_limits<float>::infinity();
    for (const engine::Vector3& c : cellBottoms_) {
        insideLow_ = std::min(insideLow_, c.y + kInsideCell);
        insideHigh_ = std::max(insideHigh_, c.y + height - kInsideCell);
    }
}

bool MineResourcesHandler::InsideACell(const Resource& piece) const {
    if (cellBottoms_.empty()) return false;
    const engine::Transform& t = piece.transform();
    engine::Vector3 middle = t.position();
    if (const auto* box = piece.gameObject().GetComponent<engine::BoxCollider>()) {
        middle += engine::Scale(box->center(), t.lossyScale());
    }
    if (!(middle.y > insideLow_ && middle.y < insideHigh_)) return false;
    const float half = 0.5f * Generator::kCellSpacing - kInsideCell;
    const float height = Utilities::HexOffsetY();
    return std::any_of(cellBottoms_.begin(), cellBottoms_.end(), [&](engine::Vector3 c) {
        return std::abs(middle.x - c.x) < half && std::abs(middle.z - c.z) < half &&
               middle.y > c.y + kInsideCell && middle.y < c.y + height - kInsideCell;
    });
}

void MineResourcesHandler::Update() {
    if (resources.empty()) return;
    if (nextRestore_ < restoring_.size() && scene().physics().counts().moving <= kRestoringMovers) {
        AdmitRestored(kRestoresPerFrame);
    }
    // At most one frame's worth is kept when none are due.
    returns_ = std::min(returns_ + time().deltaTime() * kReturnsPerSecond,
                        std::max(1.0f, time().deltaTime() * kReturnsPerSecond));
    ReadCellBottoms(MineCellsHandler::HasInstance() ? &MineCellsHandler::Instance() : nullptr);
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
        if (piece.place() != PiecePlace::Lying) continue;
        if (piece.isRestoring) {
            // Waits for its turn where it was saved, unless the floor has gone down from under it meanwhile:
            // then it goes back on the floor as a fallen one does.
            if (InMine(piece.transform().position())) continue;
            piece.isRestoring = false;
        }
        // One pushed into a cell (a heap falling into a hole) would shake there for good: it goes back too.
        if (!piece.isWaiting && InMine(piece.transform().position()) && !InsideACell(piece)) {
            ++countedInMine_;
            continue;
        }
        if (returns_ >= 1.0f && lyingInMine_ + returnedThisRound_ < kFloorCapacity) {
            PutBackOnTheFloor(piece);
            returns_ -= 1.0f;
            ++returnedThisRound_;
        } else {
            if (!piece.isWaiting) {
                piece.isWaiting = true;  // no further fall, no cost
                SetBoxEnabled(piece, false);
            }
            LayOnTheFloor(piece);
        }
    }
}

void MineResourcesHandler::LayOnTheFloor(Resource& piece) {
    engine::Transform& t = piece.transform();
    const engine::Vector3 p = t.position();
    if (p.y < LevelManager::CurrentY()) return;
    // Where the minecart rides over it; no draw of chance, so that the game's numbers are as they were.
    const auto inside = [](float v) {
        return std::clamp(v, Resource::kDropMin + kInside, Resource::kDropMax - kInside);
    };
    t.SetPosition({inside(p.x), LevelManager::CurrentY(), inside(p.z)});
}

bool MineResourcesHandler::WaitsOnTheFloor(const Resource& piece) {
    return piece.isWaiting && !piece.isRestoring &&
           piece.transform().position().y >= LevelManager::CurrentY();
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
        piece.isRestoring = false;
        SetBoxEnabled(piece, true);
    }
    piece.rb->SetUseGravity(true);
    piece.rb->SetKinematic(false);
    piece.rb->SetVelocity(engine::Vector3::zero());
}

std::vector<MineResourceData> MineResourcesHandler::GetResourcesToSave(bool reserved) const {
    std::vector<MineResourceData> saved;
    saved.reserve(resources.size());
    for (const Resource* piece : resources) {
        if (!reserved && piece->place() == PiecePlace::ToCart) continue;
        const engine::Vector3 p = piece->transform().position();
        saved.push_back({p.x, p.y, p.z, piece->poolTag});
    }
    return saved;
}
