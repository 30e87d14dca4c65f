#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/LayerMask.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "miners/MinerState.h"

class MineCell;
class MinerListener;
namespace engine {
class Animator;
class GameObject;
}  // namespace engine

// One digging worker: claims the nearest free cell of the floor, walks beside it, swings at it until it
// breaks, and looks for the next; or runs to the merge point when the roster merges it.
class Miner : public engine::Component {
  public:
    static constexpr int kTopLevel = 5;
    // A new hire's level, the template's.
    static constexpr int kHireLevel = 0;
    // How far into a swing the pickaxe meets the cell.
    static constexpr float kHitFraction = 0.69862f;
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
    int power = 0;                         // damage per hit, from the balance at the start step
    engine::Animator* animator = nullptr;  // bool "Dig", state "Mine4"
    int level = kHireLevel;                // 0 to 5
    // Hears the hits, the broken cells and the end of a merge run; set by the roster that hires the miner.
    // None: nobody is told.
    MinerListener* listener = nullptr;

    // State of the current walk, run or swing.
    float diggingTime = 0.0f;
    float movementTime = 0.0f;
    MineCell* currentCell = nullptr;  // claimed, or none
    engine::Vector3 movePosition{};   // stand point beside currentCell
    float elapsedTime = 0.0f;
    bool isUpgraded = false;    // on a merge run: this one levels up
    bool isAttackCell = false;  // the current swing's hit is still to come
    engine::Vector3 lookPos{};
    engine::Vector3 startPosition{};
    engine::Vector3 mergePosition{};
    engine::Quaternion rotation{};  // target facing
    engine::Quaternion startRotation{};
    MinerState currentState = MinerState::SEARCH;

    // A restored miner's level and look; called right after it is created.
    void LoadLevel(int levelValue);
    // Lets go of the claimed cell (breaking it if its hit points are gone) and runs to `position`.
    void StartMerge(engine::Vector3 position, bool upgraded);
    // Sets movePosition: one unit short of the cell on x and z, on the near side, on the ground.
    void CalculateMovePosition(engine::Vector3 cellPosition);

  protected:
    void Start() override;
    void Update() override;

  private:
    void GetNextCell();
    void MoveToCell();
    void Dig();
    void RunToMergePosition();
    void Face(engine::Vector3 point);
    // Position and turn of a walk or run from the start pose to `target`.
    void Travel(engine::Vector3 target);
    void ShowPickaxe(int index, bool shown);
    void SetAnimatorSpeed(float speed);
    void SetDig(bool dig);
};
