#pragma once

#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

// Small scenes for looking at the renderer: each builds its objects into an empty scene.

// A grey floor, a red box right of and above the middle of the view, a blue one on the left, a camera
// raised behind them looking down, and a sun from the upper left.
struct BoxScene {
    engine::Camera* camera = nullptr;
    engine::MeshRenderer* redBox = nullptr;
    engine::MeshRenderer* floor = nullptr;
};
BoxScene BuildBoxScene(engine::Scene& scene);

// A plain grey background with a button (blue, labelled), a white image at half opacity and a label.
struct UiScene {
    engine::ui::Button* button = nullptr;
    engine::ui::Image* halfImage = nullptr;
    engine::ui::TextLabel* label = nullptr;
    int clicks = 0;
};
inline constexpr engine::Color kUiBackground{0.5f, 0.5f, 0.5f, 1};
inline constexpr engine::Color kButtonColor{0.1f, 0.3f, 0.9f, 1};
void BuildUiScene(engine::Scene& scene, UiScene& ui);

// Every mesh kind, a small character of parts, a column of layers of cells, a world label and a floating
// text: the look as a whole.
void BuildShowcaseScene(engine::Scene& scene);

// `layers` layers of 5 x 5 boxes going down from y = 0, with a camera on the top layers.
void BuildLayerScene(engine::Scene& scene, int layers);
