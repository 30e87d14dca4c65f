#pragma once

#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

class MineCell;
class MineCellsHandler;
namespace engine {
class Camera;
}

// Miners work inside the holes they dig, a layer deep, where the cells between them and the camera hide
// them. Such cells are drawn see-through while they do (fading in and out), so the crew stays in view.
// Only the look changes: the cells keep their colliders, hit points and places.
class SeeThroughCells : public engine::Component {
  public:
    static constexpr std::size_t kMaxFaded = 32;

    // Scene-configured.
    engine::Camera* camera = nullptr;
    MineCellsHandler* cells = nullptr;            // whose floor cells may stand in the way
    engine::Vector3 cellSize{1.1f, 2.42f, 1.1f};  // a cell's box: across, tall, deep
    float opacity = 0.3f;                         // of a cell in front of a miner
    float fadeTime = 0.2f;                        // seconds from solid to see-through and back
    // World heights above a miner's feet whose sight lines are kept clear: its body and its head.
    float lowSight = 0.7f;
    float highSight = 1.6f;
    // False where nothing draws the game: no cell is looked at or faded.
    bool shown = true;

    // Whether the box of a cell (origin at its bottom face's middle, `size` across and tall) lies across
    // the segment from `from` to `to`, short of its end (the miner's own place).
    static bool Blocks(engine::Vector3 cellOrigin, engine::Vector3 size, engine::Vector3 from,
                       engine::Vector3 to);

    // The opacity this component has given a cell, 1 for one it leaves alone.
    float OpacityOf(const MineCell& cell) const;
    // The cells in front of the crew see-through at once, without the fade: for a picture drawn before
    // any frame has stepped.
    void Settle();

  protected:
    void Awake() override;
    void LateUpdate() override;

  private:
    struct Faded {
        engine::ObjectRef<MineCell> cell;
        float opacity = 1;
        bool inFront = false;
    };
    void Fade(float step);
    void MarkInFront(MineCell& cell);
    bool InFrontOfAMiner(const MineCell& cell, engine::Vector3 eye) const;
    static void Apply(MineCell& cell, float value);

    std::vector<Faded> faded_;
};
