// The batcher finds what the camera sees through the scene's bands of renderers by height: whatever moves
// (itself or a parent), is deactivated, comes back, is made or destroyed between frames, it draws exactly
// what a look at every active renderer would.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/base/Random.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "render/SceneBatcher.h"
#include "support/WorldTest.h"

namespace {

using engine::MeshRenderer;
using engine::Vector3;

class MeshGridCulling : public WorldTest {
  protected:
    // Every drawn copy's position, sorted, as the batcher collects them.
    std::vector<std::array<float, 3>> Drawn(render::SceneBatcher& batcher, const engine::Frustum& frustum) {
        batcher.Collect(scene(), frustum);
        std::vector<std::array<float, 3>> drawn;
        for (std::size_t k = 0; k < engine::kMeshKindCount; ++k) {
            for (const auto& i : batcher.instances(static_cast<engine::MeshKind>(k)))
                drawn.push_back({i.model[12], i.model[13], i.model[14]});
        }
        std::sort(drawn.begin(), drawn.end());
        return drawn;
    }
    // The same from every active renderer, one by one.
    std::vector<std::array<float, 3>> Seen(const engine::Frustum& frustum) {
        std::vector<std::array<float, 3>> seen;
        for (const MeshRenderer* r : scene().ActiveComponents<MeshRenderer>()) {
            const engine::Matrix4x4 m = r->MeshToWorldMatrix();
            const Vector3 c{m.m[12], m.m[13], m.m[14]};
            const float radius = 0.8660254f * std::max({r->transform().lossyScale().x * r->size.x,
                                                        r->transform().lossyScale().y * r->size.y,
                                                        r->transform().lossyScale().z * r->size.z});
            if (frustum.IntersectsSphere(c, radius)) seen.push_back({c.x, c.y, c.z});
        }
        std::sort(seen.begin(), seen.end());
        return seen;
    }
};

TEST_F(MeshGridCulling, DrawsWhatEveryRendererWouldShowWhateverChanges) {
    auto& camera = scene().CreateGameObject("Camera").AddComponent<engine::Camera>();
    camera.transform().SetPosition({0, 0, -12});
    camera.farClipPlane = 40;
    camera.SetAspect(0.6f);
    const engine::Frustum frustum = camera.frustum();
    // A deep column of boxes, a few of them in groups that move as one.
    std::vector<engine::GameObject*> groups;
    for (int g = 0; g < 10; ++g) {
        auto& group = scene().CreateGameObject("Group");
        group.transform().SetPosition({0, -10.0f * static_cast<float>(g), 0});
        groups.push_back(&group);
    }
    std::vector<MeshRenderer*> boxes;
    for (int i = 0; i < 400; ++i) {
        auto& box = scene().CreateGameObject(
            "Box", i % 4 == 0 ? &groups[static_cast<std::size_t>(i / 40)]->transform() : nullptr);
        box.transform().SetPosition({static_cast<float>(i % 7) - 3, -0.5f * static_cast<float>(i), 0});
        boxes.push_back(&box.AddComponent<MeshRenderer>());
    }
    render::SceneBatcher batcher;
    ASSERT_EQ(Drawn(batcher, frustum), Seen(frustum));
    ASSERT_GT(batcher.culledCount(), 300u);

    engine::Random random(3);
    for (int round = 0; round < 200; ++round) {
        for (int change = 0; change < 5; ++change) {
            MeshRenderer& box = *boxes[static_cast<std::size_t>(random.Range(0, 400))];
            switch (random.Range(0, 6)) {
                case 0:  // a far one comes into view, or a near one leaves it
                    box.transform().SetPosition({random.Range(-4.0f, 4.0f), random.Range(-200.0f, 10.0f), 0});
                    break;
                case 1:  // a whole group moves
                    groups[static_cast<std::size_t>(random.Range(0, 10))]->transform().SetPosition(
                        {0, random.Range(-200.0f, 10.0f), 0});
                    break;
                case 2:
                    box.gameObject().SetActive(!box.gameObject().activeSelf());
                    break;
                case 3:
                    box.SetEnabled(!box.enabled());
                    break;
                case 4: {  // a new one, made inactive and placed before it shows, as a pool hands one out
                    auto& made = scene().CreateGameObject("Made");
                    made.SetActive(false);
                    boxes[static_cast<std::size_t>(random.Range(0, 400))] =
                        &made.AddComponent<MeshRenderer>();
                    made.SetActive(true);
                    made.transform().SetPosition({0, random.Range(-100.0f, 10.0f), 0});
                    break;
                }
                default:  // moved under another parent, keeping where it is in the world
                    box.transform().SetParent(
                        &groups[static_cast<std::size_t>(random.Range(0, 10))]->transform(),
                        random.Range(0, 2) == 0);
                    break;
            }
        }
        if (round % 50 == 49) {  // destroyed ones go at the frame's end
            scene().Destroy(*groups[static_cast<std::size_t>(round / 50)]);
            groups[static_cast<std::size_t>(round / 50)] = &scene().CreateGameObject("Group");
            std::erase_if(boxes, [](MeshRenderer* r) { return r->gameObject().IsBeingDestroyed(); });
            while (boxes.size() < 400)
                boxes.push_back(&scene().CreateGameObject("Box").AddComponent<MeshRenderer>());
        }
        Frame();
        ASSERT_EQ(Drawn(batcher, frustum), Seen(frustum)) << "round " << round;
        ASSERT_EQ(batcher.visibleCount() + batcher.culledCount(),
                  scene().ActiveComponents<MeshRenderer>().size());
    }
}

}  // namespace
