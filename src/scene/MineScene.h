#pragma once

#include <vector>

#include "core/PoolSetting.h"
#include "engine/graphics/Material.h"
#include "engine/math/Vector3.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Scene.h"
#include "mine/LevelSettings.h"

class CameraConstantWidth;
class CameraFitsDesignView;
class CameraController;
class Generator;
class MineCellsHandler;
class MineResourcesHandler;
namespace engine {
class Camera;
}

// The mine as the scene sets it up: the values the game's rules leave open, chosen so that miners stand on
// the floor's cells, dropped pieces land on the floor's top and the merge point lies on the floor.
namespace mine_scene {

// Height of one layer. Miners stand at cell height + h, pieces fly to the depth 3.99 - n h while layer
// n - 1 (bottom face at -0.85 - (n - 1) h) is dug: all three meet on the floor's top only for h = 2.42.
inline constexpr float kLayerHeight = 2.42f;
inline constexpr float kCellSide = 1.1f;  // the generator's spacing: cells touch
// Cell (j, k) sits at local (1.1 j, y, -1.1 k): with the parent here the grid spans -1.9 to 2.5 on x and
// z, and a fresh mine's top layer stands at exactly -0.85 (no rotation, unit scale keep it exact).
inline constexpr engine::Vector3 kCellParentPosition{-1.9f, -0.85f, 2.5f};
inline constexpr int kCrackModels = 3;  // with 4 hit points: no crack, then three ever deeper ones
inline constexpr float kCellVanishTime = 0.5f;

// Load units and model size of the three piece kinds: the model's volume follows the load it takes.
inline constexpr int kPieceSizes[] = {1, 2, 3};
inline constexpr float kPieceModelScales[] = {1.0f, 1.26f, 1.44f};

// Camera rig: the controller glides the rig, whose height is the floor's top (3.99 - n h, like the
// depth); the camera on it looks at the floor from the corner cell's side, 15 from the floor's middle and
// pitched down 40 degrees, so that the floor's 7.8-wide diagonal fills the portrait width. The rig stands
// over the floor's middle.
inline constexpr engine::Vector3 kCameraRigPosition{0.3f, LevelSettings::startCameraY, 0.3f};
inline constexpr float kCameraRigYaw = 135;
inline constexpr engine::Vector3 kCameraOffset{0, 9.64f, -11.49f};
inline constexpr float kCameraPitch = 40;
inline constexpr float kCameraSmoothTime = 0.4f;  // a floor's drop of 2.42 settles in about a second
// Rig-local height below which the conveyor's top is in view: the screen's top edge passes about 7.6
// above the floor's top over the column.
inline constexpr float kConveyorUpHeight = 6.5f;
// Nothing higher than this above the rig shows, itself or by its shadow. The camera stands 9.64 above the
// rig; its view's top edge looks 10 degrees down on the design screen and at most 50 degrees up on the
// narrowest window (constant width keeps the vertical field under 180), which over the 16.7 to the far end
// of the back wall adds 19.9. Shadows reach further: the renderer's shadow box (radius r = 29 on a screen
// as narrow as 9:21) takes casters up to r + 20 towards the light, which comes down at 55 degrees, and r
// across it: 0.82 (r + 20) + 0.58 r, about 57 above its centre, which lies near the rig. Pieces of the
// layers above go back to their pools.
inline constexpr float kViewReach = 75.0f;

// Object layers: cells are the ground that rays look for; pieces lie on them but are not ground.
inline constexpr int kCellsLayer = 8;
inline constexpr int kResourcesLayer = 9;
inline constexpr engine::LayerMask kGroundMask{1u << kCellsLayer};
// Invisible walls around the column that keep loose pieces in the shaft (not ground either).
inline constexpr int kShaftWallsLayer = 10;
inline constexpr float kColumnHalfWidth = 2.75f;    // cells 1.1 wide centred from -1.9 to 2.5
inline constexpr float kShaftWallThickness = 0.5f;  // a piece pressed into it is pushed back in

// The materials of the mine, shared by every copy of its templates.
struct Materials {
    engine::MaterialRef dirt;   // a cell not on the floor
    engine::MaterialRef floor;  // a cell of the floor being dug
    engine::MaterialRef cracks[kCrackModels];
    engine::MaterialRef pieces[3];
};
Materials MakeMaterials();

// One setting per pooled kind of the mine: cells, corner cells, the three piece kinds, the break-apart
// effect, foreground and background pieces.
std::vector<PoolSetting> PoolSettings(const Materials& materials);

struct Objects {
    Generator* generator = nullptr;
    MineCellsHandler* cells = nullptr;
    MineResourcesHandler* resources = nullptr;
    CameraController* cameraRig = nullptr;
    engine::Camera* camera = nullptr;
    CameraConstantWidth* constantWidth = nullptr;
    CameraFitsDesignView* fitsDesignView = nullptr;
    engine::Transform* cellParent = nullptr;
};

// The cell parent, the generator, both registries and the camera rig. Call inside the scene's build
// scope; the pools and Utilities are set up by the caller.
Objects Build(engine::Scene& scene);

}  // namespace mine_scene
