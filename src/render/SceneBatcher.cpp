#include "render/SceneBatcher.h"

#include <algorithm>
#include <cmath>

#include "engine/MeshGrid.h"
#include "engine/Scene.h"

namespace render {
namespace {
// Every mesh fits the unit cube around its origin.
constexpr float kUnitCubeRadius = 0.8660254f;
}  // namespace

SceneBatcher::SceneBatcher() {
    for (auto& list : lists_) list.reserve(256);
    for (auto& list : seeThrough_) list.reserve(64);
}

void SceneBatcher::Collect(engine::Scene& scene, const engine::Frustum& frustum) {
    visible_ = 0;
    culled_ = 0;
    for (auto& list : lists_) list.clear();
    for (auto& list : seeThrough_) list.clear();
    engine::MeshGrid& grid = scene.meshGrid();
    // Only the bands that may meet the view are visited: the rest count as culled without a look.
    grid.ForEachInView(frustum, [&](const engine::MeshRenderer& renderer) {
        const engine::MeshRenderer* r = &renderer;
        const engine::Matrix4x4 m = r->MeshToWorldMatrix();
        const engine::Vector3 centre{m.m[12], m.m[13], m.m[14]};
        const auto column = [&m](int c) {
            return engine::Vector3{m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]}.SqrMagnitude();
        };
        const float radius = kUnitCubeRadius * std::sqrt(std::max({column(0), column(1), column(2)}));
        if (!frustum.IntersectsSphere(centre, radius)) return;
        const float opacity = std::clamp(r->opacity, 0.0f, 1.0f);
        auto& lists = opacity < 1 ? seeThrough_ : lists_;
        MeshInstance& out = lists[static_cast<std::size_t>(r->mesh())].emplace_back();
        std::copy(std::begin(m.m), std::end(m.m), out.model);
        const engine::Color c = r->color();
        out.color[0] = c.r;
        out.color[1] = c.g;
        out.color[2] = c.b;
        out.color[3] = opacity;
        ++visible_;
    });
    culled_ = grid.size() - visible_;
}

void SceneBatcher::SortNearFirst(engine::Vector3 eye, engine::Vector3 forward) {
    const auto depth = [eye, forward](const MeshInstance& i) {
        return (i.model[12] - eye.x) * forward.x + (i.model[13] - eye.y) * forward.y +
               (i.model[14] - eye.z) * forward.z;
    };
    for (auto& list : lists_) {
        std::sort(list.begin(), list.end(),
                  [&depth](const MeshInstance& a, const MeshInstance& b) { return depth(a) < depth(b); });
    }
}

}  // namespace render
