// Text: the font bakes, text measures in proportion to its size, UTF-8 decodes, and labels are laid out
// inside their rectangles as aligned.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/effects/FeedbackPlayer.h"
#include "engine/graphics/Camera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Image.h"
#include "render/Font.h"
#include "render/UiBatcher.h"
#include "support/WorldTest.h"

namespace {

using engine::ui::Rect;
using engine::ui::TextAlignment;

const render::Font& TestFont() {
    static std::unique_ptr<render::Font> font = [] {
        std::string error;
        auto f = render::Font::Load(render::Font::FindDefault(), error);
        EXPECT_NE(f, nullptr) << error;
        return f;
    }();
    return *font;
}

TEST(Utf8, DecodesCodePointsAndReplacesBrokenBytes) {
    const std::string text =
        "A\u2605\u00D7\xFF"
        "B\xE2\x98";  // A, black star, times, a stray byte, B, a cut-off star
    std::vector<std::uint32_t> decoded;
    for (std::size_t pos = 0; pos < text.size();) decoded.push_back(render::NextCodePoint(text, pos));
    const std::vector<std::uint32_t> expected = {'A', 0x2605, 0xD7, 0xFFFD, 'B', 0xFFFD, 0xFFFD};
    EXPECT_EQ(decoded, expected);
}

TEST(Font, WidthGrowsWithTheSizeAndTheText) {
    const render::Font& font = TestFont();
    const float small = font.MeasureWidth("1.25K", 20);
    EXPECT_GT(small, 20);
    EXPECT_NEAR(font.MeasureWidth("1.25K", 60), 3 * small, 1e-3f);
    EXPECT_GT(font.MeasureWidth("1.25K$", 20), small);
    EXPECT_EQ(font.MeasureWidth("", 20), 0);
    // Stars for upgrade levels are in the atlas; an unknown character draws as '?'.
    EXPECT_TRUE(font.GetGlyph(0x2605).hasQuad);
    EXPECT_EQ(&font.GetGlyph(0x4E2D), &font.GetGlyph('?'));
}

struct Bounds {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
};
Bounds QuadBounds(const render::UiBatcher& ui) {
    Bounds b;
    for (const auto& v : ui.vertices()) {
        b.minX = std::min(b.minX, v.x);
        b.maxX = std::max(b.maxX, v.x);
        b.minY = std::min(b.minY, v.y);
        b.maxY = std::max(b.maxY, v.y);
    }
    return b;
}

TEST(UiBatcher, AlignsALineInsideItsRectangle) {
    render::UiBatcher ui(&TestFont());
    const Rect r{{100, 200}, {500, 260}};
    struct Case {
        TextAlignment alignment;
        float expectedLeftGap;  // from the rectangle's left to the text's left, as a share of the spare room
    };
    const float width = TestFont().MeasureWidth("MAX", 40);
    const float spare = (r.max.x - r.min.x) - width;
    for (auto [alignment, share] :
         {Case{TextAlignment::Left, 0}, Case{TextAlignment::Center, 0.5f}, Case{TextAlignment::Right, 1}}) {
        ui.Clear();
        ui.AddText("MAX", r, 40, alignment, {1, 1, 1, 1}, false);
        ASSERT_EQ(ui.quadCount(), 3u);
        const Bounds b = QuadBounds(ui);
        // Glyph quads carry a margin for the distance field: compare the pen start, within that margin.
        EXPECT_NEAR(b.minX - r.min.x, share * spare, 6) << static_cast<int>(alignment);
        // Capitals centred vertically: the quads' middle sits near the rectangle's.
        EXPECT_NEAR((b.minY + b.maxY) / 2, r.center().y, 4);
    }
}

TEST(UiBatcher, AShadowDoublesTheQuadsAndNothingIsDrawnForEmptyOrInvisibleText) {
    render::UiBatcher ui(&TestFont());
    ui.AddText("12", {{0, 0}, {100, 50}}, 30, TextAlignment::Center, {1, 1, 1, 1}, true);
    EXPECT_EQ(ui.quadCount(), 4u);
    ui.Clear();
    ui.AddText("", {{0, 0}, {100, 50}}, 30, TextAlignment::Center, {1, 1, 1, 1}, true);
    ui.AddText("12", {{0, 0}, {100, 50}}, 30, TextAlignment::Center, {1, 1, 1, 0}, true);
    ui.AddText("a b", {{0, 0}, {100, 50}}, 30, TextAlignment::Center, {1, 1, 1, 1}, false);
    EXPECT_EQ(ui.quadCount(), 2u);  // the space has no quad
}

using UiBatcherScene = WorldTest;

TEST_F(UiBatcherScene, DrawsWidgetsOfTheSceneScaledToTheScreen) {
    auto& image =
        scene().CreateGameObject("Panel").AddComponent<engine::ui::Image>(engine::Color{1, 0, 0, 0.5f});
    image.rect = {{0.5f, 0}, {0, 100}, {720, 200}};
    auto& hidden =
        scene().CreateGameObject("Hidden").AddComponent<engine::ui::Image>(engine::Color{1, 0, 0, 0});
    (void)hidden;
    render::UiBatcher ui(&TestFont());
    ui.Build(scene(), engine::ui::Canvas::ForScreen({540, 960}));
    ASSERT_EQ(ui.quadCount(), 1u);  // a fully transparent image is skipped
    const Bounds b = QuadBounds(ui);
    EXPECT_FLOAT_EQ(b.minX, 0);
    EXPECT_FLOAT_EQ(b.maxX, 540);
    EXPECT_FLOAT_EQ(b.maxY, 150);
    EXPECT_FLOAT_EQ(ui.vertices()[0].a, 0.5f);
}

// A camera looking along +z at the origin, labels and floating texts about (0, 0, 10).
class WorldTextLayout : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Screen::SetSize(540, 960);
        scene().CreateGameObject("Camera").AddComponent<engine::Camera>();
    }
    engine::ui::TextLabel& Label(engine::Vector3 at, const char* text) {
        auto& object = scene().CreateGameObject("Label");
        object.transform().SetPosition(at);
        auto& label = object.AddComponent<engine::ui::TextLabel>();
        label.placement = engine::ui::Placement::World;
        label.rect.size = {180, 50};
        label.fontSize = 34;
        label.SetText(text);
        return label;
    }
    engine::FeedbackPlayer& Player(engine::Vector3 at) {
        auto& object = scene().CreateGameObject("Feedback");
        object.transform().SetPosition(at);
        auto& player = object.AddComponent<engine::FeedbackPlayer>();
        player.floatingText.direction = {0, 0.3f, 0};
        return player;
    }
    std::vector<render::UiBatcher::PlacedText> Draw() {
        render::UiBatcher ui(&TestFont());
        ui.Build(scene(), engine::ui::Canvas::ForScreen({540, 960}));
        return ui.placedWorldTexts();
    }
};

bool Overlap(const Rect& a, const Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

TEST_F(WorldTextLayout, TextsPiledOnOneSpotAreSpreadSoThatNoneOverlaps) {
    // The conveyor's foot in a deep mine: three labels a hair apart and payments rising through them.
    Label({0, 0, 10}, "7/24");
    Label({0.05f, 0.1f, 10}, "81");
    Label({-0.05f, 0.05f, 10}, "44/60");
    for (int i = 0; i < 3; ++i) {
        engine::FeedbackPlayer& player = Player({0.02f * static_cast<float>(i), 0, 10});
        player.floatingText.SetText("+9.5$");
        for (int k = 0; k < 2; ++k) player.PlayFeedbacks();
    }
    Frame();
    const auto placed = Draw();
    int labels = 0;
    for (const auto& p : placed) labels += p.label ? 1 : 0;
    EXPECT_EQ(labels, 3);  // labels are never left out
    EXPECT_GE(placed.size(), 5u);
    for (std::size_t a = 0; a < placed.size(); ++a) {
        for (std::size_t b = a + 1; b < placed.size(); ++b)
            EXPECT_FALSE(Overlap(placed[a].box, placed[b].box)) << a << " and " << b;
    }
    // Each stays near its place: within a few lines of the spot.
    const engine::Vector3 spot = engine::Camera::main(scene())->WorldToScreenPoint({0, 0, 10});
    for (const auto& p : placed) {
        EXPECT_LT(std::abs(p.box.center().x - spot.x) + std::abs(p.box.center().y - spot.y),
                  5 * p.box.size().y);
    }
}

TEST_F(WorldTextLayout, ALabelIsLeftOutWhileItsSubjectIsBehindTheNamedLayers) {
    constexpr int kRockLayer = 8;
    auto& rock = scene().CreateGameObject("Rock");
    rock.SetLayer(kRockLayer);
    rock.transform().SetPosition({0, 0, 5});
    rock.AddComponent<engine::BoxCollider>().SetSize({2, 2, 1});
    auto& cart = scene().CreateGameObject("Cart");
    cart.transform().SetPosition({0, 0, 10});
    // The label floats above the rock's top edge, its cart behind the rock.
    engine::ui::TextLabel& label = Label({0, 3, 10}, "44/60");
    label.subject = &cart.transform();
    Frame();
    EXPECT_EQ(Draw().size(), 1u);  // no layers named: always drawn
    label.hiddenBehind = engine::LayerMask::FromLayers({kRockLayer});
    EXPECT_EQ(Draw().size(), 0u);
    cart.transform().SetPosition({4, 0, 10});  // out from behind the rock
    EXPECT_EQ(Draw().size(), 1u);
    label.hiddenBehind = engine::LayerMask::FromLayers({kRockLayer + 1});  // other layers do not hide it
    cart.transform().SetPosition({0, 0, 10});
    EXPECT_EQ(Draw().size(), 1u);
}

}  // namespace
