/*
 * Keeps a scene's mesh renderers in height bands, each with a box around its members, so that
 * whole bands can be skipped when drawing. Added and Moved only note what changed; Refresh does
 * the work once, before the bands are visited. It first re-bands the moved subtrees, then places
 * the pending renderers. A renderer stores its own band and slot, which lets Unplace remove it
 * without searching the members, so both must change together with the band's list.
 */
#include "engine/graphics/MeshGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {
// Every mesh fits the unit cube around its origin.
constexpr float kUnitCubeRadius = 0.8660254f;
// Heights beyond this (a piece flung far off) share the outermost bands.
constexpr float kFarthest = 1e7f;

struct Sphere {
    Vector3 centre;
    float radius;
};

// The sphere around the mesh's unit cube after scaling: the longest matrix column is the largest
// axis scale, so a box sized 2 by 1 by 1 gets radius 1.73.
Sphere BoundsOf(const MeshRenderer& r) {
    const Matrix4x4 m = r.MeshToWorldMatrix();
    const auto column = [&m](int c) {
        return Vector3{m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]}.SqrMagnitude();
    };
    return {{m.m[12], m.m[13], m.m[14]},
            kUnitCubeRadius * std::sqrt(std::max({column(0), column(1), column(2)}))};
}

Vector3 Lower(Vector3 a, Vector3 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vector3 Upper(Vector3 a, Vector3 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

// Floors instead of truncating, so bands stay equally high across zero: 9.5 gives 2 (heights 8 to
// 12) and -0.5 gives -1, not 0. The clamp keeps the conversion to an integer defined.
std::int64_t KeyOf(float height) {
    if (!(height > -kFarthest)) height = -kFarthest;  // NaN too
    if (height > kFarthest) height = kFarthest;
    return static_cast<std::int64_t>(std::floor(height / MeshGrid::kBandHeight));
}
}  // namespace

MeshGrid::MeshGrid(Scene& scene) : scene_(scene) {
    pending_.reserve(256);
    moved_.reserve(1024);
    // Renderers enabled before the grid was made had no grid to report to.
    for (MeshRenderer* r : scene_.ActiveComponents<MeshRenderer>()) Added(*r);
}

void MeshGrid::Added(MeshRenderer& renderer) {
    // A renderer is pending, placed or neither; adding it twice must not list it twice.
    if (renderer.gridPending_ || renderer.gridBand_ != MeshRenderer::kNoBand) return;
    renderer.gridPending_ = true;
    pending_.push_back(&renderer);
}

void MeshGrid::Removed(MeshRenderer& renderer) {
    if (renderer.gridPending_) {
        renderer.gridPending_ = false;
        std::erase(pending_, &renderer);
    }
    if (renderer.gridBand_ != MeshRenderer::kNoBand) Unplace(renderer);
}

void MeshGrid::Moved(Transform& transform) {
    // Matching rounds mean the transform is already in moved_; Refresh advances round_, which
    // makes every mark stale without visiting the transforms.
    if (transform.movedRound_ == round_) return;  // noted already since the last refresh
    transform.movedRound_ = round_;
    moved_.push_back(&transform);
}

void MeshGrid::ForgetDestroyed() {
    // moved_ holds plain pointers that Refresh follows, so this must run before the transforms are
    // freed.
    std::erase_if(moved_, [](const Transform* t) { return t->gameObject().IsBeingDestroyed(); });
}

void MeshGrid::Refresh() {
    for (std::size_t i = 0; i < moved_.size(); ++i) RebandSubtree(*moved_[i]);
    moved_.clear();
    for (MeshRenderer* r : pending_) {
        if (!r->gridPending_) continue;
        r->gridPending_ = false;
        Place(*r);
    }
    pending_.clear();
    ++round_;
    if (round_ == 0) round_ = 1;  // 0 is a transform's "never noted"
}

// Finds the band by binary search or inserts it in key order. An insertion moves other bands, so a
// returned reference holds only until the next one.
MeshGrid::Band& MeshGrid::BandAt(std::int64_t key) {
    auto it = std::lower_bound(bands_.begin(), bands_.end(), key,
                               [](const Band& band, std::int64_t k) { return band.key < k; });
    if (it == bands_.end() || it->key != key) {
        Band band;
        band.key = key;
        band.members.reserve(64);
        it = bands_.insert(it, std::move(band));
    }
    return *it;
}

void MeshGrid::Place(MeshRenderer& renderer) {
    const Sphere s = BoundsOf(renderer);
    Band& band = BandAt(KeyOf(s.centre.y));
    const Vector3 reach{s.radius, s.radius, s.radius};
    // An emptied band starts its box afresh instead of keeping the reach of former members.
    if (band.members.empty()) {
        band.min = s.centre - reach;
        band.max = s.centre + reach;
    } else {
        Grow(band, s.centre, s.radius);
    }
    renderer.gridBand_ = band.key;
    renderer.gridSlot_ = static_cast<std::uint32_t>(band.members.size());
    band.members.push_back(&renderer);
    ++count_;
}

void MeshGrid::Grow(Band& band, Vector3 centre, float radius) {
    const Vector3 reach{radius, radius, radius};
    band.min = Lower(band.min, centre - reach);
    band.max = Upper(band.max, centre + reach);
}

void MeshGrid::Unplace(MeshRenderer& renderer) {
    Band& band = BandAt(renderer.gridBand_);
    const std::uint32_t slot = renderer.gridSlot_;
    // The last member fills the gap and learns its new slot, so the order within a band is not
    // kept.
    band.members[slot] = band.members.back();
    band.members[slot]->gridSlot_ = slot;
    band.members.pop_back();
    renderer.gridBand_ = MeshRenderer::kNoBand;
    --count_;
}

void MeshGrid::RebandSubtree(Transform& transform) {
    for (const auto& c : transform.gameObject().components()) {
        auto* r = dynamic_cast<MeshRenderer*>(c.get());
        // Pending renderers have no band yet; Refresh places them afterwards from their current
        // transforms.
        if (r == nullptr || r->gridBand_ == MeshRenderer::kNoBand) continue;
        const Sphere s = BoundsOf(*r);
        if (KeyOf(s.centre.y) == r->gridBand_) {
            // The box only grows here and may still cover the old position, which costs a needless
            // visit but never hides a member.
            Grow(BandAt(r->gridBand_), s.centre, s.radius);
        } else {
            Unplace(*r);
            Place(*r);
        }
    }
    // Children move with their parent, so their renderers may have changed band too.
    for (Transform* child : transform.children()) RebandSubtree(*child);
}

// If even the corner farthest inside a plane lies outside it, the whole box does. A box that
// passes may still miss the view.
bool MeshGrid::MayMeet(const Band& band, const Frustum& frustum) {
    for (const Plane& p : frustum.planes) {
        // The box's corner farthest along the plane's normal.
        const Vector3 corner{p.normal.x >= 0 ? band.max.x : band.min.x,
                             p.normal.y >= 0 ? band.max.y : band.min.y,
                             p.normal.z >= 0 ? band.max.z : band.min.z};
        if (p.SignedDistance(corner) < 0) return false;
    }
    return true;
}

}  // namespace engine
