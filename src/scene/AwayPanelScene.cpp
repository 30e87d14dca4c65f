#include "scene/AwayPanelScene.h"

#include <cmath>

#include "economy/NumberFormatter.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace away_panel_scene {
namespace {
using engine::Color;
using engine::GameObject;
using engine::ui::Image;
using engine::ui::RectLayout;
using engine::ui::TextLabel;

constexpr Color kShade{0, 0, 0, 0.72f};
constexpr Color kCard{0.12f, 0.10f, 0.08f, 1};
constexpr Color kGold{1.0f, 0.82f, 0.25f, 1};
constexpr Color kTakeTile{0.30f, 0.55f, 0.30f, 1};
// Measured from the card's middle: the button spans -245 to -135, inside the card's lower edge at
// -280.
constexpr float kButtonWidth = 320, kButtonHeight = 110, kButtonY = -190;

GameObject& Child(engine::Scene& scene, GameObject& parent, std::string name) {
    return scene.CreateGameObject(std::move(name), &parent.transform());
}

TextLabel& AddLabel(engine::Scene& scene, GameObject& parent, RectLayout rect, const char* text, float size,
                    Color color = {1, 1, 1, 1}) {
    auto& label = Child(scene, parent, "Line").AddComponent<TextLabel>();
    label.rect = rect;
    label.SetText(text);
    label.fontSize = size;
    label.color = color;
    return label;
}
}  // namespace

// Whole minutes, rounded down; a negative time counts as zero. 3900 s is 65 minutes, split into 1
// and 5, and the padding zero makes it "1 h 05 min"; 59 s gives "0 min".
std::string TimeAwayText(double seconds) {
    const auto minutes = static_cast<long long>(std::floor(std::max(0.0, seconds) / 60.0));
    const long long hours = minutes / 60;
    const long long rest = minutes % 60;
    if (hours == 0) return std::to_string(rest) + " min";
    // Exact hours drop the minutes: 28800 s reads "8 h".
    if (rest == 0) return std::to_string(hours) + " h";
    return std::to_string(hours) + " h " + (rest < 10 ? "0" : "") + std::to_string(rest) + " min";
}

std::string TimeLine(const OfflineGrant& grant) {
    const std::string away = TimeAwayText(grant.awaySeconds);
    const std::string granted = TimeAwayText(grant.grantedSeconds);
    // A few seconds past the cap (the time a start takes) read as the cap itself: "capped" only when the
    // player can see time that was not granted.
    if (!grant.capped || away == granted) return "Away for " + away;
    return "Away for " + away + " (capped at " + granted + ")";
}

std::string MoneyLine(const OfflineGrant& grant) {
    std::string line = "+" + NumberFormatter::ToKMB(static_cast<double>(grant.moneyEarned)) + " money";
    // The mine earned more than reached the wallet: the wallet is full.
    if (grant.run.income > grant.moneyEarned) line += " (the wallet is full)";
    return line;
}

Objects Build(engine::Scene& scene) {
    Objects objects;
    auto& root = scene.CreateGameObject("AwayPanel");
    objects.root = &root;
    // Wider and taller than any screen: the mine and the upgrade panel dim under it.
    root.AddComponent<Image>(kShade).rect = {{0.5f, 0.5f}, {0, 0}, {4000, 4000}};
    auto& card = Child(scene, root, "Card");
    card.AddComponent<Image>(kCard).rect = {{0.5f, 0.5f}, {0, 0}, {620, 560}};
    AddLabel(scene, card, {{0.5f, 0.5f}, {0, 200}, {600, 70}}, "While you were away", 46, kGold);
    objects.timeLine = &AddLabel(scene, card, {{0.5f, 0.5f}, {0, 110}, {600, 50}}, "", 32);
    objects.moneyLine = &AddLabel(scene, card, {{0.5f, 0.5f}, {0, 30}, {600, 60}}, "", 40, kGold);
    objects.floorsLine = &AddLabel(scene, card, {{0.5f, 0.5f}, {0, -50}, {600, 50}}, "", 32);
    auto& take = Child(scene, card, "TakeButton");
    const RectLayout buttonRect{{0.5f, 0.5f}, {0, kButtonY}, {kButtonWidth, kButtonHeight}};
    take.AddComponent<Image>(kTakeTile).rect = buttonRect;
    auto& button = take.AddComponent<engine::ui::Button>();
    button.rect = buttonRect;
    // The platform presses it: the scene is not stepped while the panel shows. Not dimmed for that.
    button.interactable = false;
    button.disabledTint = button.normalTint;
    objects.takeButton = &button;
    // Placed in the button's own rect.
    AddLabel(scene, take, {{0.5f, 0.5f}, {0, 0}, {kButtonWidth, kButtonHeight}}, "Collect", 40);
    // Everything else hangs under the root, so this one switch covers the whole panel.
    root.SetActive(false);
    return objects;
}

void Objects::Show(const OfflineGrant& grant) {
    timeLine->SetText(TimeLine(grant));
    moneyLine->SetText(MoneyLine(grant));
    floorsLine->SetText(std::to_string(grant.floorsDug) +
                        (grant.floorsDug == 1 ? " floor dug" : " floors dug"));
    root->SetActive(true);
}

void Objects::Hide() {
    root->SetActive(false);
}

// The null check lets this be asked before Build has filled the pointers; the answer is then
// false.
bool Objects::Showing() const {
    return root != nullptr && root->activeSelf();
}

}  // namespace away_panel_scene
