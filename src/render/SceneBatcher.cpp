/*
 * Culls mesh renderers against the camera's view and files the survivors by mesh kind, opacity and
 * shadow casting. Collect refills every list from the scene's grid, then joins the non-casters
 * behind the casters and records where they meet in casters_. SortNearFirst relies on that
 * boundary, so it has to follow Collect.
 */
#include "render/SceneBatcher.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/MeshGrid.h"
#include "engine/scene/Scene.h"

namespace render {
namespace {
// Every mesh fits the unit cube around its origin.
constexpr float kUnitCubeRadius = 0.8660254f;
}  // namespace

SceneBatcher::SceneBatcher() {
    for (auto& list : lists_) list.reserve(256);
    for (auto& list : seeThrough_) list.reserve(64);
    for (auto& list : receivers_) list.reserve(64);
}

void SceneBatcher::Collect(engine::Scene& scene, const engine::Frustum& frustum) {
    visible_ = 0;
    culled_ = 0;
    for (auto& list : lists_) list.clear();
    for (auto& list : seeThrough_) list.clear();
    for (auto& list : receivers_) list.clear();
    engine::MeshGrid& grid = scene.meshGrid();
    // Only the bands that may meet the view are visited: the rest count as culled without a look.
    grid.ForEachInView(frustum, [&](const engine::MeshRenderer& renderer) {
        const engine::MeshRenderer* r = &renderer;
        const engine::Matrix4x4 m = r->MeshToWorldMatrix();
        const engine::Vector3 centre{m.m[12], m.m[13], m.m[14]};
        const auto column = [&m](int c) {
            return engine::Vector3{m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]}.SqrMagnitude();
        };
        // A column's length is the scale along that axis, so the largest one bounds the cube
        // however it is turned: scales 2, 1, 1 give a radius of about 1.73.
        const float radius = kUnitCubeRadius * std::sqrt(std::max({column(0), column(1), column(2)}));
        if (!frustum.IntersectsSphere(centre, radius)) return;
        const float opacity = std::clamp(r->opacity, 0.0f, 1.0f);
        // Opacity decides first: a see-through copy never counts as a caster, whatever
        // castsShadows says.
        auto& lists = opacity < 1 ? seeThrough_ : r->castsShadows ? lists_ : receivers_;
        MeshInstance& out = lists[static_cast<std::size_t>(r->mesh())].emplace_back();
        std::copy(std::begin(m.m), std::end(m.m), out.model);
        const engine::Color c = r->color();
        out.color[0] = c.r;
        out.color[1] = c.g;
        out.color[2] = c.b;
        out.color[3] = opacity;
        ++visible_;
    });
    // Covers both the renderers never visited and those the sphere test rejected.
    culled_ = grid.size() - visible_;
    for (std::size_t k = 0; k < engine::kMeshKindCount; ++k) {
        // Taken before the append: 5 casters and 3 others make a list of 8, with the count still
        // 5.
        casters_[k] = lists_[k].size();
        lists_[k].insert(lists_[k].end(), receivers_[k].begin(), receivers_[k].end());
    }
}

void SceneBatcher::SortNearFirst(engine::Vector3 eye, engine::Vector3 forward) {
    // Distance along the view direction, not straight-line distance; the length of `forward` does
    // not affect the order.
    const auto depth = [eye, forward](const MeshInstance& i) {
        return (i.model[12] - eye.x) * forward.x + (i.model[13] - eye.y) * forward.y +
               (i.model[14] - eye.z) * forward.z;
    };
    const auto nearer = [&depth](const MeshInstance& a, const MeshInstance& b) {
        return depth(a) < depth(b);
    };
    for (std::size_t k = 0; k < engine::kMeshKindCount; ++k) {
        const auto split = lists_[k].begin() + static_cast<std::ptrdiff_t>(casters_[k]);
        // Two separate sorts, as one across the split would mix non-casters into the first
        // casters_[k] entries.
        std::sort(lists_[k].begin(), split, nearer);
        std::sort(split, lists_[k].end(), nearer);
    }
}

}  // namespace render
