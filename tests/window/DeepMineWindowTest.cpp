// The game's mine drawn many floors deep: beside the floor being dug the shaft's walls are drawn, not the
// empty background, and the conveyor's rails run up from the floor past its buckets.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/Log.h"
#include "engine/graphics/Camera.h"
#include "engine/platform/Application.h"
#include "mine/CameraController.h"
#include "mine/LevelManager.h"
#include "mine/MineCell.h"
#include "mine/MineCellsHandler.h"
#include "miners/MinersController.h"
#include "scene/GameScene.h"
#include "scene/ShaftRails.h"
#include "window/WindowFixture.h"

namespace {

using engine::Vector3;

// A folder of its own for the game's save, removed at the end.
class DataFolder {
  public:
    DataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "digdeep-window-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~DataFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

class DeepMineWindowTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        engine::Application::SetPersistentDataPath(data_.path().string());
        objects_ = BuildGameScene(scene());
        objects_.roster->isLoaded = true;  // no crew: the floors are dug by hand
        Frames(1);
    }
    // Every cell of a floor broken, then the next floor taken, as miners digging it out would.
    void DigFloors(int count) {
        MineCellsHandler& cells = *objects_.mine.cells;
        for (int i = 0; i < count; ++i) {
            const std::vector<MineCell*> floor = cells.currentFloorCells;
            for (MineCell* cell : floor) cell->Destruct();
            cells.GetMineCell({0, 0, 0});
            Frames(1);
        }
    }
    Picture::Rgb At(const Picture& picture, Vector3 world) {
        const Vector3 s = objects_.mine.camera->WorldToScreenPoint(world);
        EXPECT_GT(s.z, 0);
        EXPECT_GT(s.x, 0);
        EXPECT_LT(s.x, static_cast<float>(width()));
        EXPECT_GT(s.y, 0);
        EXPECT_LT(s.y, static_cast<float>(height()));
        return picture.atScreen(s.x, s.y);
    }

    engine::LogCapture quiet_;
    DataFolder data_;
    GameSceneObjects objects_;
};

int Difference(Picture::Rgb a, Picture::Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

TEST_F(DeepMineWindowTest, WallsAndRailsStandBesideTheFloorSixtyFloorsDown) {
    DigFloors(60);
    Frames(300);  // the camera settles on the floor
    const float floor = LevelManager::CurrentY();
    ASSERT_LT(floor, -130.0f);
    const Picture picture = Capture();
    Keep(picture, "deep-mine");

    // Beside the floor, left and right of the column: the walls' rock, lit, not the dark of the pit.
    const engine::Color pit = objects_.mine.camera->backgroundColor;
    const Picture::Rgb background{static_cast<int>(pit.r * 255), static_cast<int>(pit.g * 255),
                                  static_cast<int>(pit.b * 255)};
    using surroundings_scene::kLeftWallX, surroundings_scene::kRightWallZ;
    for (Vector3 p : {Vector3{kLeftWallX, floor + 1.5f, 1.5f}, Vector3{kLeftWallX, floor - 2.0f, 3.8f},
                      Vector3{kLeftWallX, floor + 5.0f, -2.0f}, Vector3{-1.0f, floor + 4.0f, kRightWallZ}}) {
        SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y - floor << " over the floor, " << p.z);
        const Picture::Rgb rock = At(picture, p);
        EXPECT_GT(Difference(rock, background), 40);
        EXPECT_GT(rock.brightness(), 2 * background.brightness());
    }

    // The rails: hidden, the picture changes along them from the floor up, over the buckets' path.
    objects_.surroundings.rails->gameObject().SetActive(false);
    const Picture without = Capture();
    const Vector3 line = transport_scene::kRailPosition;
    int changed = 0, looked = 0;
    for (float up = 1.0f; up < 8.0f; up += 0.25f) {
        for (float side : {-0.3f, 0.3f}) {
            ++looked;
            // A pixel either side: an upright is a few pixels wide.
            const Vector3 s = objects_.mine.camera->WorldToScreenPoint({line.x + side, floor + up, line.z});
            int most = 0;
            for (int dx = -1; dx <= 1; ++dx) {
                const float x = s.x + static_cast<float>(dx);
                most = std::max(most, Difference(picture.atScreen(x, s.y), without.atScreen(x, s.y)));
            }
            if (most > 30) ++changed;
        }
    }
    EXPECT_GT(changed, looked * 6 / 10) << changed << " of " << looked;
}

}  // namespace
