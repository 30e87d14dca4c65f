#pragma once

#include <vector>

#include "core/PoolSetting.h"
#include "engine/graphics/Material.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Scene.h"
#include "mine/LevelSettings.h"
#include "scene/MineScene.h"

class Conveyor;
class ConveyorStorage;
class Minecart;

// The conveyor and the minecart as the scene sets them up. Heights are given for a fresh mine, whose depth
// (3.99) lies one layer above the first floor's top: the first floor change brings the stack and the loop
// down onto that floor, and every later one keeps them beside the floor being dug.
namespace transport_scene {

inline constexpr float kFreshDepth = LevelSettings::startCellsY;

// The minecart's circuit: a circle round the floor's middle that keeps the cart on the cells (which span
// -2.45 to 3.05 on x and z) and reaches every piece on the floor (the far corners lie 2.1 from it).
inline constexpr engine::Vector3 kCircuitCenter{0.3f, 0, 0.3f};
inline constexpr float kCircuitRadius = 2.0f;
inline constexpr float kCircuitAngularSpeed = 1.4f;  // radians per second: a lap in 4.5 s
inline constexpr float kCartMoveSpeed = 3.4f;        // above the circuit point's 2.8, so the cart keeps up
inline constexpr float kCartTurnSpeed = 240;         // degrees per second
inline constexpr float kCartUnloadRotationTime = 0.25f;
inline constexpr float kCartHeightChangeTime = 0.15f;
inline constexpr float kCartCollectTime = 0.3f;
inline constexpr int kCartRow = 3;
inline constexpr int kCartRows = 4;
inline constexpr float kCartSlotStep = 0.2f;
// The unload spot lies on the circuit, on the conveyor's side (angle 3 pi / 2: toward -z).
inline constexpr engine::Vector3 kCartMovePosition{kCircuitCenter.x, kFreshDepth,
                                                   kCircuitCenter.z - kCircuitRadius};

// The conveyor stands behind the column's -z face, which the camera looks over: above the floor it rises
// into the empty upper half of the view, below it the column hides its foot. The stack's parent starts at
// the fresh record's height; slot 0 is on the depth, just off the face (at -2.45), so that thrown pieces
// hop 0.9 to 1.7 from the cart and loaded ones about 1 into the buckets.
inline constexpr float kStackParentY = LevelSettings::startConveyorBucketsY;
inline constexpr engine::Vector3 kStackOrigin{0.1f, kFreshDepth, -2.6f};

// The bucket loop, in the plane x = 1.3 beside the stack: the front column (up, where buckets are loaded)
// at z = -3, just off the column's face, the back column about 1 behind it. The buckets start 12.5 above
// the bottom corner, so the front column is at least that tall, or the first buckets would all jump to
// the top corner at once. The corners snap a bucket onto them and drop what it went past: at 5 a second
// and 60 frames a second a bucket moves 1/12 a frame, so every side is half a step short of a whole
// number of steps (a whole number would leave it to rounding whether a bucket turns a frame early or
// late, and the spacing would drift), and the buckets, 12 steps apart, take 12 + 156 + 12 + 156 frames
// a lap, 28 buckets times 12: they fill the loop evenly. The perimeter then is 27 5/18, whose fraction
// raises the top to those 156 steps less a half, and gives 28 buckets.
inline constexpr float kLoopParentY = LevelSettings::conveyorCheckPositionsY;
inline constexpr float kLoopX = 1.3f;
inline constexpr float kLoopFrontZ = -3.0f;
inline constexpr float kLoopBackZ = kLoopFrontZ - 23.0f / 24.0f;  // 12 steps less a half
inline constexpr float kLoopBottomY = kFreshDepth - 1.0f;
inline constexpr float kLoopHeight = 913.0f / 72.0f;  // raised by 5/18 to 156 steps less a half
// The top's height over the foot once the conveyor has raised it by the perimeter's fraction.
inline constexpr float kLoopTopRaise = [] {
    const float perimeter = 2 * kLoopHeight + 2 * (kLoopFrontZ - kLoopBackZ);
    return perimeter - static_cast<float>(static_cast<int>(perimeter));
}();
inline constexpr float kLoadingY = kFreshDepth + 0.3f;  // a bucket's floor just above the stack's base
inline constexpr float kBucketSpacing = 1.0f;
inline constexpr float kBucketSpeed = 5.0f;  // a lap in 5.6 s; 1/12 a frame, inside the +-0.1 window

// Rails down the shaft between the column's face and the loop's front column, their head under the storage.
// Segments are laid from 3.5 down, 0.75 apart, so the first batch's six end at -1.0, the fresh record's rail
// height; the rails drawn reach from the head to below the floor at any depth (SurroundingsScene).
inline constexpr engine::Vector3 kRailPosition{kLoopX, 0, -2.55f};
inline constexpr float kStartRailY = 3.5f;

// The storage house at the surface: round the loop, clear of a fresh mine's stack and loading height, on a
// beam across the loop's headframe. It stays at the surface as the mine goes down; the loop and its frame
// go down with the floors.
inline constexpr engine::Vector3 kStoragePosition{kLoopX, kFreshDepth + 0.7f, (kLoopFrontZ + kLoopBackZ) / 2};

// The headframe's posts either side of the loop's middle, inside the storage house (1 wide); its wheels
// further out, clear of the buckets (0.9 wide, 1.04 at the top tier).
inline constexpr float kFramePostX = 0.42f;
inline constexpr float kWheelOut = 0.14f;

inline constexpr int kModelTiers = 5;
inline constexpr int kBucketsKept = 32;

struct Materials {
    engine::MaterialRef tiers[kModelTiers];  // one colour per model tier, shared by every kind
    engine::MaterialRef cartWheel;
    engine::MaterialRef storageRoof;
    engine::MaterialRef stackTray;
    engine::MaterialRef frame;  // the loop's headframe
};
Materials MakeMaterials();

// Rails and buckets.
std::vector<PoolSetting> PoolSettings(const Materials& materials);

struct Objects {
    Conveyor* conveyor = nullptr;
    Minecart* minecart = nullptr;
    ConveyorStorage* storage = nullptr;
    engine::Transform* rotationCenter = nullptr;
};

// The conveyor with its anchors and labels, the storage and the minecart. Call inside the scene's build
// scope, after the mine (the cart follows its ground layer).
Objects Build(engine::Scene& scene, const Materials& materials);

}  // namespace transport_scene
