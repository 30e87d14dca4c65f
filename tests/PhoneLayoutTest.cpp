// The game's own controls and words on the screens it is played on: every button at least 44 x 44 pixels
// (CSS pixels on a phone) with room between two, and no line a player reads under 11 pixels or wider than
// its place, from the 320 x 568 phone up; the upgrade panel, its captions, the speaker and the away panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "economy/MoneyHandler.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "progress/OfflineGrant.h"
#include "progress/UIManager.h"
#include "render/Font.h"
#include "scene/AwayPanelScene.h"
#include "scene/FeedbackScene.h"
#include "scene/PanelCaptions.h"
#include "scene/SoundScene.h"
#include "support/MineWorld.h"

namespace {

using engine::ui::Button;
using engine::ui::Canvas;
using engine::ui::Placement;
using engine::ui::Rect;
using engine::ui::TextLabel;
using engine::ui::Widget;

constexpr float kFinger = 44, kRoom = 8, kReadable = 11;

struct Shape {
    const char* name;
    float width, height, ratio;  // CSS pixels and device pixels per CSS pixel
};
constexpr Shape kShapes[] = {
    {"390x844@3", 390, 844, 3},
    {"360x780", 360, 780, 1},
    {"320x568", 320, 568, 1},
    {"720x1280 window", 720, 1280, 1},
};

const render::Font& TestFont() {
    static std::unique_ptr<render::Font> font = [] {
        std::string error;
        auto f = render::Font::Load(render::Font::FindDefault(), error);
        EXPECT_NE(f, nullptr) << error;
        return f;
    }();
    return *font;
}

// Rectangles in CSS pixels.
Rect Css(const Rect& r, float ratio) {
    return {r.min / ratio, r.max / ratio};
}
float Gap(const Rect& a, const Rect& b) {
    const float x = std::max(b.min.x - a.max.x, a.min.x - b.max.x);
    const float y = std::max(b.min.y - a.max.y, a.min.y - b.max.y);
    return std::max(x, y);  // negative: they overlap
}

class PhoneLayout : public MineWorld {
  protected:
    void SetUp() override {
        MineWorld::SetUp();
        WithCrew();
        Build(false);
        captions = feedback_scene::Build(scene(), objects()).captions;
        sound_scene::Build(scene(), nullptr);
        away = away_panel_scene::Build(scene());
        Frame();
    }
    template <typename T>
    std::vector<T*> Active() {
        std::vector<T*> found;
        for (Widget* w : scene().ActiveComponents<Widget>()) {
            if (auto* t = dynamic_cast<T*>(w); t != nullptr && w->placement == Placement::Screen)
                found.push_back(t);
        }
        return found;
    }
    // Every pressable button's size and its distance to the others, and every line's size and width, on
    // each shape; `what` names the state of the game.
    void ExpectFingersAndEyesFit(const char* what) {
        for (const Shape& shape : kShapes) {
            engine::Screen::SetSize(static_cast<int>(shape.width * shape.ratio),
                                    static_cast<int>(shape.height * shape.ratio));
            const Canvas canvas = Canvas::Current();
            std::vector<std::pair<std::string, Rect>> pressable;
            for (Button* b : Active<Button>()) {
                const auto r = b->ScreenRect(canvas);
                ASSERT_TRUE(r);
                const Rect css = Css(*r, shape.ratio);
                const std::string name = b->gameObject().name();
                EXPECT_GE(css.size().x, kFinger) << what << ", " << shape.name << ": " << name << " wide";
                EXPECT_GE(css.size().y, kFinger) << what << ", " << shape.name << ": " << name << " tall";
                pressable.emplace_back(name, css);
            }
            for (std::size_t i = 0; i < pressable.size(); ++i) {
                for (std::size_t j = i + 1; j < pressable.size(); ++j) {
                    EXPECT_GE(Gap(pressable[i].second, pressable[j].second), kRoom)
                        << what << ", " << shape.name << ": " << pressable[i].first << " and "
                        << pressable[j].first;
                }
            }
            for (TextLabel* label : Active<TextLabel>()) {
                if (label->text().find_first_not_of(' ') == std::string::npos) continue;
                const auto r = label->ScreenRect(canvas);
                ASSERT_TRUE(r);
                const float pixels = label->fontSize * canvas.scale / shape.ratio;
                const std::string name = label->gameObject().name() + " \"" + label->text() + "\"";
                // The speaker's cross and the icons are pictures, not words.
                if (label->text().size() <= 3 &&
                    label->text().find_first_of("0123456789") == std::string::npos)
                    continue;
                EXPECT_GE(pixels, kReadable) << what << ", " << shape.name << ": " << name;
                EXPECT_LE(TestFont().MeasureWidth(label->text(), pixels), r->size().x / shape.ratio + 0.5f)
                    << what << ", " << shape.name << ": " << name << " wider than its place";
            }
        }
    }
    void Buy(UpgradeButtonType type) {
        objects().wallet->LoadMoney(1'000'000'000);
        objects().panel.panel->OnUpgradeClick(type);
        for (int i = 0; i < 20; ++i) Frame(0.05f);  // past the captions' next look
    }
    away_panel_scene::Objects away;
    PanelCaptions* captions = nullptr;
};

TEST_F(PhoneLayout, ButtonsTakeAFingerAndLinesReadOnEveryPhone) {
    ExpectFingersAndEyesFit("a fresh game");
    Buy(UpgradeButtonType::ADDMINER);  // a merge possible
    for (int i = 0; i < 150; ++i) Buy(UpgradeButtonType::INCOME);
    EXPECT_EQ(captions->merge->text(), "2 alike\u21921");  // the widest of its lines
    // What a deeper mine pays, up to the most a wallet holds.
    for (float pay : {1.25f, 999.0f, 1234.0f, 123'456.0f, 999'999.0f, 123'456'789.0f, 2.0e9f}) {
        LabelBuffer buffer;
        captions->income->SetText(PanelCaptions::IncomeLine(buffer, pay));
        ExpectFingersAndEyesFit(captions->income->text().c_str());
    }
    ExpectFingersAndEyesFit("two miners and income bought");
}

TEST_F(PhoneLayout, TheAwayPanelsButtonTakesAFingerAndItsLinesRead) {
    OfflineGrant grant;
    grant.awaySeconds = grant.grantedSeconds = 9 * 3600;
    grant.moneyEarned = 123'456;
    grant.floorsDug = 12;
    away.Show(grant);
    Frame();
    // The panel covers the game: its button is the only one a finger can reach.
    for (Button* b : Active<Button>()) {
        if (b != away.takeButton) b->gameObject().SetActive(false);
    }
    ExpectFingersAndEyesFit("the away panel");
}

}  // namespace
