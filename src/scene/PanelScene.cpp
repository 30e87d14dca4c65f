/*
 * Builds the overlay's object tree under one canvas and hands back plain pointers to the parts
 * that other code drives. Build makes the money and notice lines, then the panel, then one button
 * per entry of kButtons, each a tile with icon, name, price and click handler. Minecart and
 * conveyor also get star rows, and after all the buttons a pulse frame each. The handlers and the
 * stage watch are wired here by pointer, so the objects must stay alive as long as anything uses
 * them.
 */
#include "scene/PanelScene.h"

#include <string>
#include <vector>

#include "core/UpgradeButtonType.h"
#include "economy/SaveNotice.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "progress/ButtonStarsHandler.h"
#include "progress/StageWatch.h"
#include "progress/UIManager.h"
#include "progress/UpgradeButton.h"

namespace panel_scene {
namespace {
using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::ui::Image;
using engine::ui::RectLayout;
using engine::ui::TextLabel;

// Design units of the 720 x 1280 canvas. On the narrowest window played (320 wide, 0.444 pixels a unit) a
// button is 55 pixels wide with 9 between two, and no text is under 11 pixels (25 units).
constexpr float kPanelHeight = 250;
// Five buttons at a step of 144 have their middles at -288 to 288, so the outer edges lie at -350
// and 350, inside the 720 units of the canvas. Step minus width leaves the gap of 20.
constexpr float kButtonWidth = 124, kButtonHeight = 226, kButtonStep = 144;

constexpr Color kPanelColor{0.07f, 0.06f, 0.05f, 1};  // opaque: a dimmed tile shows the panel, not the mine
constexpr Color kPriceColor{0.05f, 0.04f, 0.03f, 0.85f};
constexpr Color kGold{1.0f, 0.82f, 0.25f, 1};
constexpr Color kDimStar{0.42f, 0.38f, 0.32f, 1};
constexpr Color kPulse{1.0f, 0.32f, 0.12f, 1};  // warm red: apart from every tile's colour
// Limited by the layout: 10 is half the gap of 20, so the frames of the neighbours minecart and
// conveyor meet without overlapping, and it fits the 12 units the panel leaves above and below a
// button.
constexpr float kPulseWidth = 10;

// The name serves twice: as the text on the button and, with "Button" added, as the object's name,
// so "Hire" gives "HireButton".
struct ButtonLook {
    UpgradeButtonType type;
    const char* name;
    Color tile;
};
// The order here is the order on screen, left to right. Another entry would also need the centring
// by 2 in both loops of Build, the button sizes and the five slots of Objects::buttons changed.
constexpr ButtonLook kButtons[] = {
    {UpgradeButtonType::ADDMINER, "Hire", {0.30f, 0.55f, 0.30f, 1}},
    {UpgradeButtonType::MINECART, "Minecart", {0.62f, 0.36f, 0.20f, 1}},
    {UpgradeButtonType::CONVEYOR, "Conveyor", {0.30f, 0.42f, 0.62f, 1}},
    {UpgradeButtonType::MERGE, "Merge", {0.55f, 0.32f, 0.58f, 1}},
    {UpgradeButtonType::INCOME, "Income", {0.70f, 0.56f, 0.16f, 1}},
};

GameObject& Child(engine::Scene& scene, GameObject& parent, std::string name) {
    return scene.CreateGameObject(std::move(name), &parent.transform());
}

// A rect is an anchor on the parent, the offset from there to the rect's middle, and a size. The
// panel's {0.5, 0}, {0, 125}, {4000, 250} sits half its height above the bottom, so its lower edge
// meets the screen's.
Image& AddImage(GameObject& object, RectLayout rect, Color color) {
    auto& image = object.AddComponent<Image>(color);
    image.rect = rect;
    return image;
}

TextLabel& AddLabel(GameObject& object, RectLayout rect, const char* text, float fontSize,
                    Color color = {1, 1, 1, 1}) {
    auto& label = object.AddComponent<TextLabel>();
    label.rect = rect;
    label.SetText(text);
    label.fontSize = fontSize;
    label.color = color;
    return label;
}

// The icons are glyphs and boxes: readable at button size, and no image files to ship.
void BuildIcon(engine::Scene& scene, GameObject& button, UpgradeButtonType type) {
    auto& icon = Child(scene, button, "Icon");
    AddImage(icon, {{0.5f, 1}, {0, -54}, {84, 76}}, {0, 0, 0, 0.22f});
    // Each glyph gets a text box as large as the icon's plate, moved by `at`; the font size alone
    // sets how big it looks.
    auto glyph = [&](const char* text, Vector2 at, float size, Color color) {
        // No shadow: glyphs drawn on glyphs (the coin's sign) would smear.
        AddLabel(Child(scene, icon, "Glyph"), {{0.5f, 0.5f}, at, {84, 76}}, text, size, color).shadow = false;
    };
    auto box = [&](Vector2 at, Vector2 size, Color color) {
        AddImage(Child(scene, icon, "Box"), {{0.5f, 0.5f}, at, size}, color);
    };
    // A type without a case here would show just the dark plate.
    switch (type) {
        case UpgradeButtonType::ADDMINER:
            glyph("\u2692", {-6, 0}, 58, {1, 1, 1, 1});
            glyph("+", {24, 18}, 40, kGold);
            break;
        case UpgradeButtonType::MINECART:
            box({0, 6}, {56, 28}, {0.45f, 0.26f, 0.14f, 1});
            box({0, 18}, {60, 6}, {0.75f, 0.75f, 0.78f, 1});
            box({-16, -14}, {14, 14}, {0.15f, 0.15f, 0.16f, 1});
            box({16, -14}, {14, 14}, {0.15f, 0.15f, 0.16f, 1});
            break;
        case UpgradeButtonType::CONVEYOR:
            box({0, 0}, {6, 64}, {0.55f, 0.55f, 0.58f, 1});
            for (float y : {-20.0f, 0.0f, 20.0f}) box({14, y}, {24, 12}, {0.45f, 0.30f, 0.16f, 1});
            break;
        case UpgradeButtonType::MERGE:
            glyph("\u2692", {-16, -4}, 40, {1, 1, 1, 1});
            glyph("\u2692", {12, -4}, 40, {1, 1, 1, 1});
            glyph("\u2191", {0, 20}, 34, kGold);
            break;
        case UpgradeButtonType::INCOME:
            // The disc comes first and the sign second, so that the sign lies on the coin.
            glyph("\u25CF", {0, 0}, 76, kGold);
            glyph("$", {0, 0}, 40, {0.35f, 0.24f, 0.02f, 1});
            break;
    }
}

// Rows of three to six stars: dim stars show the row's length, lit ones (switched on by the handler)
// cover them.
ButtonStarsHandler& BuildStars(engine::Scene& scene, GameObject& button) {
    auto& stars = Child(scene, button, "Stars");
    auto& handler = stars.AddComponent<ButtonStarsHandler>();
    // Addresses of the handler's own fields, so that the loop can fill them by index: row 0 is
    // stars3, row 3 is stars6. Both arrays must keep the same order.
    GameObject** rows[] = {&handler.stars3, &handler.stars4, &handler.stars5, &handler.stars6};
    std::vector<GameObject*>* parts[] = {&handler.stars3parts, &handler.stars4parts, &handler.stars5parts,
                                         &handler.stars6parts};
    constexpr float kStarStep = 20;
    for (int row = 0; row < 4; ++row) {
        const int count = row + 3;
        auto& rowObject = Child(scene, stars, "Stars" + std::to_string(count));
        AddImage(rowObject, {{0.5f, 1}, {0, -104}, {kButtonWidth - 8, 24}}, {0, 0, 0, 0});
        *rows[row] = &rowObject;
        for (int i = 0; i < count; ++i) {
            // Centres the row on the button: three stars sit at -20, 0 and 20, six at -50 to 50.
            // With slots 22 wide, six reach 61 to each side, just inside the button's half width
            // of 62.
            const Vector2 at{(static_cast<float>(i) - static_cast<float>(count - 1) * 0.5f) * kStarStep, 0};
            AddLabel(Child(scene, rowObject, "Slot"), {{0.5f, 0.5f}, at, {22, 24}}, "\u2605", 22, kDimStar)
                .shadow = false;
            // Made after its slot, with the same place and size, so that it hides the dim star
            // once switched on.
            auto& lit = Child(scene, rowObject, "Star");
            AddLabel(lit, {{0.5f, 0.5f}, at, {22, 24}}, "\u2605", 22, kGold);
            lit.SetActive(false);
            // Pushed from left to right, so an index in the handler's list is the star's place in
            // the row.
            parts[row]->push_back(&lit);
        }
        // Only the row of three shows at first.
        rowObject.SetActive(row == 0);
    }
    return handler;
}

// A frame round the button at `x`, over the panel rather than inside the button, so that a dim button
// (one the wallet cannot pay yet) still shows it at full strength. Hidden until its stage is the slow one.
GameObject& BuildPulse(engine::Scene& scene, GameObject& panel, float x, StageWatch& watch) {
    auto& frame = Child(scene, panel, "StagePulse");
    // Distances between the middles of opposite bars. Here w is 134, so the side bars stand at 67
    // and cover 62 to 72 from the button's middle, starting right at the tile's edge. The top and
    // bottom bars are one bar width longer than w, 144, which fills the corners.
    const float w = kButtonWidth + kPulseWidth, h = kButtonHeight + kPulseWidth;
    const RectLayout sides[] = {
        {{0.5f, 0.5f}, {x, h / 2}, {w + kPulseWidth, kPulseWidth}},
        {{0.5f, 0.5f}, {x, -h / 2}, {w + kPulseWidth, kPulseWidth}},
        {{0.5f, 0.5f}, {x - w / 2, 0}, {kPulseWidth, h}},
        {{0.5f, 0.5f}, {x + w / 2, 0}, {kPulseWidth, h}},
    };
    // Both frames add their four bars to the same list, the minecart's first because its button
    // comes first in kButtons.
    for (const RectLayout& side : sides)
        watch.pulseParts.push_back(&AddImage(Child(scene, frame, "Side"), side, kPulse));
    frame.SetActive(false);
    return frame;
}
}  // namespace

Objects Build(engine::Scene& scene) {
    Objects objects;
    auto& canvas = scene.CreateGameObject("Canvas");

    auto& money = Child(scene, canvas, "MoneyText");
    objects.moneyLabel = &AddLabel(money, {{0.5f, 1}, {0, -70}, {600, 90}}, "0", 72);

    auto& notice = Child(scene, canvas, "SaveNotice");
    objects.noticeLine = &AddLabel(notice, {{0.5f, 1}, {0, -138}, {700, 40}}, "", 28, {1, 0.55f, 0.45f, 1});
    notice.AddComponent<SaveNotice>().label = objects.noticeLine;

    auto& panelObject = Child(scene, canvas, "UpgradePanel");
    // Wider than any screen, so that a wide window shows no bare sides; the buttons stay centred.
    AddImage(panelObject, {{0.5f, 0}, {0, kPanelHeight * 0.5f}, {4000, kPanelHeight}}, kPanelColor);
    auto& panel = panelObject.AddComponent<UIManager>();
    objects.panel = &panel;

    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        const ButtonLook& look = kButtons[i];
        auto& object = Child(scene, panelObject, std::string(look.name) + "Button");
        const float x = (static_cast<float>(i) - 2.0f) * kButtonStep;
        auto& image = AddImage(object, {{0.5f, 0.5f}, {x, 0}, {kButtonWidth, kButtonHeight}}, look.tile);
        auto& pressable = object.AddComponent<engine::ui::Button>();
        // The same rect as the tile, so the area that takes presses is the area that is drawn.
        pressable.rect = image.rect;
        BuildIcon(scene, object, look.type);
        // Measured from the button's top, the parts stack without touching the name: icon 16 to
        // 92, stars 92 to 116, name 128 to 160, price 169 to 215 of 226. Moving or enlarging one
        // means checking its neighbours.
        AddLabel(Child(scene, object, "Name"), {{0.5f, 1}, {0, -144}, {kButtonWidth, 32}}, look.name, 25);
        auto& pill = Child(scene, object, "Price");
        AddImage(pill, {{0.5f, 0}, {0, 34}, {kButtonWidth - 14, 46}}, kPriceColor);
        auto& price = AddLabel(Child(scene, pill, "PriceText"),
                               {{0.5f, 0.5f}, {0, 0}, {kButtonWidth - 14, 46}}, "", 30, kGold);

        auto& button = object.AddComponent<UpgradeButton>();
        button.buttonObject = &pressable;
        button.image = &image;
        button.priceText = &price;
        button.upgradeType = look.type;
        // `button` is a reference, so the capture refers to the component itself and not to a
        // variable of this loop pass; it stays valid after the loop for as long as the component
        // lives.
        pressable.onClick.AddListener([&button] { button.UpgradeClick(); });
        // Indexed by the enum's value, not by the place on screen, so each type's value must stay
        // below 5.
        objects.buttons[static_cast<std::size_t>(look.type)] = &button;

        if (look.type == UpgradeButtonType::MINECART) objects.minecartStars = &BuildStars(scene, object);
        if (look.type == UpgradeButtonType::CONVEYOR) objects.conveyorStars = &BuildStars(scene, object);
    }
    // Must exist before the frames, since BuildPulse adds their bars to its list.
    auto& watch = panelObject.AddComponent<StageWatch>();
    objects.stageWatch = &watch;
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        // Must match the formula in the button loop, or a frame would stand beside its button:
        // minecart, i = 1, gives -144 and conveyor, i = 2, gives 0.
        const float x = (static_cast<float>(i) - 2.0f) * kButtonStep;
        if (kButtons[i].type == UpgradeButtonType::MINECART)
            watch.minecartPulse = &BuildPulse(scene, panelObject, x, watch);
        if (kButtons[i].type == UpgradeButtonType::CONVEYOR)
            watch.conveyorPulse = &BuildPulse(scene, panelObject, x, watch);
    }
    // Set only now, because the button loop is what fills these two pointers.
    panel.minecartStars = objects.minecartStars;
    panel.conveyorStars = objects.conveyorStars;
    return objects;
}

}  // namespace panel_scene
