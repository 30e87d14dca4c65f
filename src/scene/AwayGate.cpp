#include "scene/AwayGate.h"

#include "engine/platform/Input.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"

AwayGate::Outcome AwayGate::Frame(engine::Scene& scene, float deltaTime) {
    if (!Waiting()) {
        scene.Step(deltaTime);
        return Outcome::Stepped;
    }
    engine::Input& input = scene.input();
    const bool taken = input.GetPointerUp() &&
                       panel_.takeButton->HitTest(input.pointerPosition(), engine::ui::Canvas::Current());
    if (taken) Take();
    // A release anywhere else was meant for the panel, not for the world under it.
    input.EndFrame();
    return taken ? Outcome::Taken : Outcome::Waited;
}
