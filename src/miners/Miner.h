#pragma once

#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/LayerMask.h"
#include "rules/MinerTuning.h"
#include "rules/MinerWork.h"
#include "rules/MinerWorld.h"

class MineCell;
class MinerListener;
namespace engine {
class Animator;
class GameObject;
}  // namespace engine

// One digging worker: claims the nearest free cell of the floor, walks beside it, swings at it until it
// breaks, and looks for the next; or runs to the merge point when the roster merges it. Its work (power,
// level, timings, state) is a MinerWork stepped by MinerRules, the scene answering as its world; the
// miner poses its figure and animator from it.
class Miner : public engine::Component, public MinerWork, private MinerWorld {
  public:
    static constexpr int kTopLevel = 5;
    // A new hire's level, the template's.
    static constexpr int kHireLevel = 0;
    // How far into a swing the pickaxe meets the cell.
    static constexpr float kHitFraction = MinerTuning::kHitFraction;
    // Seconds of the dig animation ("Mine4", one pickaxe swing per length) played during one swing, whatever
    // the swing's length: the miner plays it at speed kDigClipSeconds / diggingTime.
    static constexpr float kDigClipSeconds = 0.96f;
    static constexpr float kMergeRunTime = 1.0f;

    // Scene-configured.
    engine::LayerMask groundLayers;             // what the stand point's downward ray can land on
    std::vector<engine::GameObject*> pickaxes;  // the one at index `level` is shown; 0 on the template
    std::vector<engine::GameObject*> models;    // models[level - 1] belongs to level `level`
    engine::GameObject* glove1 = nullptr;       // shown at levels without an entry in `models`
    engine::GameObject* glove2 = nullptr;
    engine::Animator* animator = nullptr;  // bool "Dig", state "Mine4"
    // Hears the hits, the broken cells and the end of a merge run; set by the roster that hires the miner.
    // None: nobody is told.
    MinerListener* listener = nullptr;

    // State of the current walk, run or swing, beside the MinerWork's.
    MineCell* currentCell = nullptr;  // claimed, or none
    engine::Vector3 movePosition{};   // stand point beside currentCell
    bool isUpgraded = false;          // on a merge run: this one levels up
    engine::Vector3 lookPos{};
    engine::Vector3 startPosition{};
    engine::Vector3 mergePosition{};
    engine::Quaternion rotation{};  // target facing
    engine::Quaternion startRotation{};

    // A restored miner's level and look; called right after it is created.
    void LoadLevel(int levelValue);
    // Lets go of the claimed cell (breaking it if its hit points are gone) and runs to `position`.
    void StartMerge(engine::Vector3 position, bool upgraded);
    // Sets movePosition: one unit short of the cell on x and z, on the near side, on the ground.
    void CalculateMovePosition(engine::Vector3 cellPosition);
    // The stand point CalculateMovePosition would set for `cellPosition`, leaving the miner as it is.
    engine::Vector3 StandPointBeside(engine::Vector3 cellPosition);

  protected:
    void Start() override;
    void Update() override;

  private:
    // The world of the miner's work: the claimed cell, the floor and the loose pieces of the scene.
    void ClaimCell() override;
    const std::vector<ResourceInMergeLevels>& PiecesPerHit() const override;
    std::size_t LoosePieces() const override;
    void HitCell(int damage) override;
    void ThrowPiece(int kind) override;
    void HitThrown() override;
    int CellHP() const override;
    void NextSwing() override;
    void BreakCell() override;

    void RunToMergePosition();
    void Face(engine::Vector3 point);
    // Position and turn of a walk or run from the start pose to `target`, `elapsed` seconds into it.
    void Travel(engine::Vector3 target, float elapsed);
    void ShowPickaxe(int index, bool shown);
    void SetAnimatorSpeed(float speed);
    void SetDig(bool dig);
};
