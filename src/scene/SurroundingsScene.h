#pragma once

#include "engine/scene/Scene.h"
#include "scene/MineScene.h"
#include "scene/TransportScene.h"

class ShaftRails;
class DepthReadout;
class DepthScenery;
namespace engine {
class Light;
}

// What stands around the mine: the surface with its sky at the top, the rock of the shaft beside the
// layers at every depth, the conveyor's rails down to the floor, the sun and the depth on the screen.
// The rock and the rails are a fixed set that follows the camera down (DepthScenery); the layers' own
// foreground and background pieces and the rail segments laid per batch keep their places but draw nothing
// (their steps, 0.33, 0.75 and 0.75 per three layers, cannot line up with layers 2.42 tall).
namespace surroundings_scene {

// The topmost layer's top: the ground of the surface.
inline constexpr float kSurfaceY = mine_scene::kCellParentPosition.y + mine_scene::kLayerHeight;
// The shaft is a corner cut into the ground behind the column, open towards the camera: one wall behind
// the column's +x side (left on the screen), one behind the conveyor on the -z side (right), each running
// towards the camera past it. The gap on the left shows the shaft going down beside the column.
inline constexpr float kLeftWallX = 3.5f;    // its face; the column ends at 3.05
inline constexpr float kRightWallZ = -4.6f;  // its face; the conveyor's loop and storage end at -4.5
inline constexpr float kWallThickness = 1.0f;
inline constexpr float kWallsNear = 12.0f;  // the walls end this far towards the camera (z, and -x)
// Bands of rock, a layer each: from at least kReachAbove over the rig (the top of the view over the back
// walls, about 7, and the shadows' reach beyond it) to 35 or more below it, where the walls' foot beside the
// column is under the bottom of the screen even on a 9:21 phone.
inline constexpr int kBands = 20;
inline constexpr float kReachAbove = 11.0f;
inline constexpr int kFloorsPerStratum = 10;
inline constexpr int kStonesPerWall = 3;
inline constexpr int kRungsPerLayer = 3;
// The surface around the shaft, out to where the fog has turned it into sky.
inline constexpr float kGroundReach = 70.0f;
inline constexpr float kFogStart = 28.0f, kFogEnd = 62.0f;

struct Objects {
    DepthScenery* scenery = nullptr;
    DepthReadout* readout = nullptr;
    ShaftRails* rails = nullptr;         // down the shaft, with the rock
    ShaftRails* surfaceRails = nullptr;  // from their head under the storage to the surface
    engine::Light* sun = nullptr;
};

// Call inside the scene's build scope, after the mine and the conveyor.
Objects Build(engine::Scene& scene, const mine_scene::Objects& mine, const transport_scene::Materials& tiers);

}  // namespace surroundings_scene
