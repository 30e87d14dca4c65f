#include <gtest/gtest.h>

#include <map>

#include "engine/graphics/Camera.h"
#include "scene/DepthReadout.h"
#include "scene/DepthScenery.h"
#include "scene/ShaftRails.h"
#include "support/MineWorld.h"
#include "support/PrintedName.h"

namespace {

using namespace surroundings_scene;
using engine::Vector3;

class Surroundings : public MineWorld {
  protected:
    DepthScenery& scenery() { return *objects().surroundings.scenery; }
    float Top() { return scenery().bandsParent->position().y; }
    float Bottom() { return Top() - static_cast<float>(kBands) * h(); }
    float Rig() { return cameraRig().transform().position().y; }
    // Down to that floor, the camera settled there.
    void GoToFloor(int floor) {
        TakeFloors(floor - taken_);
        taken_ = floor;
        for (int i = 0; i < 300; ++i) Frame();
    }

  private:
    int taken_ = 0;  // without a crew the start-up takes no floor
};

class SurroundingsView : public Surroundings, public ::testing::WithParamInterface<float> {};

// Above the screen's top (or behind the camera) / below its bottom.
bool AboveTheView(const engine::Camera& camera, Vector3 p) {
    const Vector3 v = camera.WorldToViewportPoint(p);
    return v.z <= 0 || v.y > 1;
}
bool BelowTheView(const engine::Camera& camera, Vector3 p) {
    const Vector3 v = camera.WorldToViewportPoint(p);
    return v.z <= 0 || v.y < 0;
}

TEST_P(SurroundingsView, TheShaftsWallsAndRailsReachFromAboveTheViewToBelowItAtEveryDepth) {
    Build();
    objects().mine.camera->SetAspect(GetParam());
    const engine::Camera& camera = *objects().mine.camera;
    GoToFloor(1);
    EXPECT_EQ(Top(), kSurfaceY) << "at the surface the shaft starts at the ground";
    const auto* surfaceRails = objects().surroundings.surfaceRails;
    EXPECT_EQ(surfaceRails->transform().position().y, transport_scene::kStartRailY) << "under the storage";
    EXPECT_EQ(camera.backgroundColor, scenery().sky);
    for (int floor : {8, 9, 10, 40, 69, 150}) {
        GoToFloor(floor);
        SCOPED_TRACE(::testing::Message() << "floor " << floor << ", aspect " << camera.aspect());
        const float rig = Rig();
        EXPECT_NEAR(rig, depth().currentY, 1e-3f);
        // Both walls' tops, from the corner where they meet to their near ends, and the rails' head.
        for (Vector3 p :
             {Vector3{kLeftWallX, Top(), kRightWallZ}, Vector3{kLeftWallX, Top(), kWallsNear},
              Vector3{-kWallsNear, Top(), kRightWallZ},
              Vector3{transport_scene::kRailPosition.x, Top(), transport_scene::kRailPosition.z}}) {
            EXPECT_TRUE(AboveTheView(camera, p)) << p.x << ", " << p.z;
        }
        // Their foot beside the column (behind it the column hides them).
        for (float along : {5.0f, 8.0f, kWallsNear}) {
            EXPECT_TRUE(BelowTheView(camera, {kLeftWallX, Bottom(), along})) << along;
            EXPECT_TRUE(BelowTheView(camera, {-along, Bottom(), kRightWallZ})) << along;
        }
        const engine::Transform& rails = objects().surroundings.rails->transform();
        EXPECT_EQ(rails.position().y, Top());
        EXPECT_LT(Bottom(), rig - 6 * h()) << "the rails run on below the floor";
        EXPECT_EQ(camera.backgroundColor, scenery().pit) << "the sky is far above";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, SurroundingsView, ::testing::Values(0.5625f, 0.45f, 1.78f), PrintedName());

// A layer keeps its rock, its stones and their places whichever band of the set stands beside it: the walls
// do not change as the set follows the camera down. The rock changes every few floors and alternates light
// and dark from layer to layer.
TEST_F(Surroundings, EachLayerShowsItsOwnRockWhereverTheSetStands) {
    Build();
    struct Look {
        const engine::Material* rock;
        Vector3 stone;
    };
    const auto looks = [&] {
        std::map<int, Look> byLayer;
        for (std::size_t j = 0; j < scenery().bands.size(); ++j) {
            const DepthScenery::Band& band = scenery().bands[j];
            byLayer[scenery().firstLayer() + static_cast<int>(j)] = {
                band.rock.front()->material().get(), band.stones.front().mesh->transform().position()};
        }
        return byLayer;
    };
    GoToFloor(20);
    const std::map<int, Look> before = looks();
    const int firstBefore = scenery().firstLayer();
    GoToFloor(25);
    ASSERT_GT(scenery().firstLayer(), firstBefore) << "the set moved down";
    int shared = 0;
    for (const auto& [layer, look] : looks()) {
        const auto it = before.find(layer);
        if (it == before.end()) continue;
        ++shared;
        EXPECT_EQ(look.rock, it->second.rock) << "layer " << layer;
        EXPECT_LT(engine::Distance(look.stone, it->second.stone), 1e-3f) << "layer " << layer;
    }
    EXPECT_GT(shared, kBands / 2);

    // Three layers of one stratum.
    const std::map<int, Look> now = looks();
    const int first = (now.begin()->first / kFloorsPerStratum + 1) * kFloorsPerStratum;
    ASSERT_TRUE(now.count(first + 2));
    EXPECT_NE(now.at(first).rock, now.at(first + 1).rock) << "light and dark layers";
    EXPECT_EQ(now.at(first).rock, now.at(first + 2).rock);
    // Strata: a new one every few floors, the deepest ones repeating, never past the list.
    const auto stratum = [&](int layer) { return scenery().StratumOf(layer); };
    EXPECT_EQ(stratum(0), stratum(kFloorsPerStratum - 1));
    EXPECT_NE(stratum(0), stratum(kFloorsPerStratum));
    const int count = static_cast<int>(scenery().stones.size());
    EXPECT_EQ(stratum(count * kFloorsPerStratum - 1), count - 1);
    for (int layer : {count * kFloorsPerStratum, 1000, 1000000}) {
        EXPECT_GE(stratum(layer), count - scenery().repeatedStrata);
        EXPECT_LT(stratum(layer), count);
    }
}

TEST_F(Surroundings, TheScreenShowsTheFloorAndItsDepthInMetresAlsoAfterARestart) {
    Build();
    const engine::ui::TextLabel& label = *objects().surroundings.readout->label;
    EXPECT_EQ(label.text(), "Floor 1 \u00B7 0 m");
    GoToFloor(69);
    EXPECT_EQ(label.text(), "Floor 69 \u00B7 165 m") << "68 layers of 2.42 under the surface";
    Restart();
    EXPECT_EQ(objects().surroundings.readout->label->text(), "Floor 69 \u00B7 165 m");
}

}  // namespace
