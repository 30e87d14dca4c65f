#pragma once

#include <cstddef>
#include <vector>

#include "engine/scene/Component.h"

class Conveyor;
class MineResourcesHandler;

namespace engine {
class GameObject;
namespace ui {
class Image;
}
}  // namespace engine

// The stage of the mine's road that holds it back, from what waits before each: the minecart while loose
// pieces pile up on the floor, the conveyor while the pile at its foot waits for buckets, and the crew
// while the transport keeps up with the digging. A transport stage that holds the mine back makes its
// upgrade button pulse.
class StageWatch : public engine::Component {
  public:
    enum class Stage { Crew, Minecart, Conveyor };

    // Pieces waiting before a stage that make it the slow one, and below which it no longer is: the gap
    // keeps the pulse from flickering while a backlog hovers round one count.
    static constexpr std::size_t kBacklogFrom = 80;
    static constexpr std::size_t kBacklogUntil = 40;
    static constexpr float kPulsesPerSecond = 1.5f;

    // Scene-configured: what it watches (without either it shows nothing), the highlight drawn over each
    // transport button, hidden while it is not the slow
    // stage, and its parts, whose opacity pulses.
    const MineResourcesHandler* resources = nullptr;
    const Conveyor* conveyor = nullptr;
    engine::GameObject* minecartPulse = nullptr;
    engine::GameObject* conveyorPulse = nullptr;
    std::vector<engine::ui::Image*> pulseParts;

    Stage stage() const { return stage_; }
    static const char* Name(Stage stage);
    // The slow stage now, from the loose pieces, the stack and the stage found before.
    static Stage Judge(Stage before, std::size_t loose, std::size_t stack);

  protected:
    void Update() override;

  private:
    Stage stage_ = Stage::Crew;
};
