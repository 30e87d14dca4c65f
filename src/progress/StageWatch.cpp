/*
 * Each update compares two piece counts, shows the highlight of the transport stage that is behind
 * and fades the pulse parts. The stage found last time feeds the next judgement, so the result
 * depends on history as well as on the counts.
 */
#include "progress/StageWatch.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "mine/MineResourcesHandler.h"
#include "transport/Conveyor.h"

const char* StageWatch::Name(Stage stage) {
    switch (stage) {
        case Stage::Crew:
            return "crew";
        case Stage::Minecart:
            return "minecart";
        case Stage::Conveyor:
            return "conveyor";
    }
    return "crew";
}

StageWatch::Stage StageWatch::Judge(Stage before, std::size_t loose, std::size_t stack) {
    const auto backlogged = [before](Stage stage, std::size_t waiting) {
        // At 60 waiting pieces a stage stays slow if it already was, but does not become so.
        return waiting >= kBacklogFrom || (before == stage && waiting >= kBacklogUntil);
    };
    const bool minecart = backlogged(Stage::Minecart, loose);
    const bool conveyor = backlogged(Stage::Conveyor, stack);
    // With both backlogged the larger pile decides, whichever stage came before; a tie goes to the
    // conveyor.
    if (minecart && conveyor) return stack >= loose ? Stage::Conveyor : Stage::Minecart;
    if (minecart) return Stage::Minecart;
    if (conveyor) return Stage::Conveyor;
    return Stage::Crew;
}

void StageWatch::Update() {
    if (resources == nullptr || conveyor == nullptr) return;
    stage_ = Judge(stage_, resources->resources.size(), conveyor->droppedResources.size());
    const auto show = [](engine::GameObject* pulse, bool on) {
        if (pulse != nullptr && pulse->activeSelf() != on) pulse->SetActive(on);
    };
    show(minecartPulse, stage_ == Stage::Minecart);
    show(conveyorPulse, stage_ == Stage::Conveyor);
    if (stage_ == Stage::Crew) return;
    // From faint to full and back, kPulsesPerSecond times a second.
    constexpr double kTwoPi = 6.283185307179586;
    const double phase = std::fmod(time().time() * kPulsesPerSecond, 1.0);
    // Phase 0 gives 0.3 and phase 0.5 gives 1.0, so opacity does not jump when the phase wraps.
    const float alpha = 0.3f + 0.7f * static_cast<float>(0.5 - 0.5 * std::cos(kTwoPi * phase));
    for (engine::ui::Image* part : pulseParts) part->color.a = alpha;
}
