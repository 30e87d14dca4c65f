#include "scene/FeedbackScene.h"

#include "core/UpgradeButtonType.h"
#include "economy/MoneyHandler.h"
#include "engine/effects/EffectSprites.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "miners/CrewSpacing.h"
#include "progress/UpgradeButton.h"
#include "scene/MineScene.h"
#include "scene/PanelCaptions.h"
#include "scene/VisualFeedback.h"
#include "transport/Conveyor.h"

namespace feedback_scene {
namespace {
using engine::Color;
using engine::GameObject;
using engine::ui::Image;
using engine::ui::TextLabel;

// Design units of the 720 x 1280 canvas.
constexpr float kBadgeWidth = 300, kBadgeHeight = 40, kBadgeFromTop = -186;
constexpr float kHintAbovePanel = 300;
constexpr float kCaptionFromTop = -104;  // where the minecart and conveyor show their stars
// 11 pixels on the narrowest window played (0.444 pixels a unit); a little wider than its button, into the
// gap, so that the lines are shortened rather than small.
constexpr float kCaptionFontSize = 25, kCaptionWidth = 136;
constexpr Color kCaptionColor{0.92f, 0.9f, 0.82f, 1};

TextLabel& AddLabel(GameObject& object, engine::ui::RectLayout rect, const char* text, float fontSize,
                    Color color) {
    auto& label = object.AddComponent<TextLabel>();
    label.rect = rect;
    label.SetText(text);
    label.fontSize = fontSize;
    label.color = color;
    return label;
}

TextLabel* Caption(engine::Scene& scene, const panel_scene::Objects& panel, UpgradeButtonType type) {
    UpgradeButton* button = panel.buttons[static_cast<std::size_t>(type)];
    if (button == nullptr) return nullptr;
    auto& object = scene.CreateGameObject("Caption", &button->transform());
    // Room for the longest line, so that changing it allocates nothing.
    auto& label = AddLabel(object, {{0.5f, 1}, {0, kCaptionFromTop}, {kCaptionWidth, 30}},
                           "                        ", kCaptionFontSize, kCaptionColor);
    label.SetText("");
    return &label;
}
}  // namespace

Objects Build(engine::Scene& scene, const GameSceneObjects& game) {
    engine::Scene::BuildScope scope(scene);
    Objects objects;

    auto& root = scene.CreateGameObject("VisualFeedback");
    auto& sprites = root.AddComponent<engine::EffectSprites>();
    auto& feedback = root.AddComponent<VisualFeedback>();
    objects.feedback = &feedback;
    feedback.sprites = &sprites;
    feedback.tap = game.tap;
    feedback.moneyLabel = game.panel.moneyLabel;
    feedback.cellHeight = mine_scene::kLayerHeight;
    if (game.conveyor != nullptr) feedback.payPoint = game.conveyor->unloadPosition;

    // The boost's badge under the balance: a bar as long as the time left, and the seconds.
    auto& badge = scene.CreateGameObject("BoostBadge");
    const engine::ui::RectLayout badgeRect{{0.5f, 1}, {0, kBadgeFromTop}, {kBadgeWidth, kBadgeHeight}};
    badge.AddComponent<Image>(Color{0.05f, 0.04f, 0.03f, 0.6f}).rect = badgeRect;
    auto& fill = scene.CreateGameObject("Fill", &badge.transform());
    auto& fillImage = fill.AddComponent<Image>(Color{1.0f, 0.62f, 0.12f, 0.85f});
    fillImage.rect = {{0, 0.5f}, {kBadgeWidth / 2, 0}, {kBadgeWidth, kBadgeHeight - 8}};
    auto& text = scene.CreateGameObject("Text", &badge.transform());
    feedback.boostText = &AddLabel(text, {{0.5f, 0.5f}, {0, 0}, {kBadgeWidth, kBadgeHeight}},
                                   "\u26A1 FASTER  00.0s      ", 26, {1, 1, 1, 1});
    feedback.boostBadge = &badge;
    feedback.boostFill = &fillImage;
    feedback.boostFillWidth = kBadgeWidth;

    // A new player's first line, just above the panel.
    auto& hint = scene.CreateGameObject("TapHint");
    auto& hintLabel = AddLabel(hint, {{0.5f, 0}, {0, kHintAbovePanel}, {620, 50}},
                               "Tap anywhere to dig faster", 32, {1, 0.95f, 0.8f, 1});
    hintLabel.plate = {0.05f, 0.04f, 0.03f, 0.55f};
    feedback.hint = &hint;
    feedback.hintText = &hintLabel;

    objects.spacing = &root.AddComponent<CrewSpacing>();

    auto& captions = root.AddComponent<PanelCaptions>();
    objects.captions = &captions;
    captions.hire = Caption(scene, game.panel, UpgradeButtonType::ADDMINER);
    captions.merge = Caption(scene, game.panel, UpgradeButtonType::MERGE);
    captions.income = Caption(scene, game.panel, UpgradeButtonType::INCOME);
    return objects;
}

}  // namespace feedback_scene
