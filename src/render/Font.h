#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector2.h"

namespace render {

// A glyph's quad relative to the pen on the baseline (y up) at the font's base size, and where it sits
// in the atlas (v grows downwards, as the atlas rows do).
struct Glyph {
    float advance = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    bool hasQuad = false;  // false for the space
};

// Decodes one code point from UTF-8 at `pos`, advancing it; a bad byte reads as U+FFFD.
std::uint32_t NextCodePoint(std::string_view text, std::size_t& pos);

// DejaVu Sans baked once into a signed-distance atlas, so that one texture draws text crisply at any
// size: printable ASCII plus the few symbols the game shows. Other characters draw as '?'.
class Font {
  public:
    static constexpr float kBaseSize = 48;  // pixels from descender to ascender while baking

    // Null with a message when the file cannot be read or is not a font.
    static std::unique_ptr<Font> Load(const std::string& path, std::string& error);
    // The DejaVu Sans file of the system, or empty.
    static std::string FindDefault();

    int atlasWidth() const { return atlasWidth_; }
    int atlasHeight() const { return atlasHeight_; }
    const std::vector<std::uint8_t>& atlas() const { return atlas_; }
    // A texel that reads as fully inside, for drawing plain rectangles with the same texture.
    engine::Vector2 solidUv() const { return solidUv_; }

    const Glyph& GetGlyph(std::uint32_t codePoint) const;
    // Extra advance between two characters, base size pixels.
    float Kerning(std::uint32_t left, std::uint32_t right) const;
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }  // negative
    float capHeight() const { return capHeight_; }

    // Width of a line of text drawn `pixelSize` high.
    float MeasureWidth(std::string_view text, float pixelSize) const;

  private:
    Font() = default;
    bool Bake(std::string& error);

    std::vector<unsigned char> file_;
    int atlasWidth_ = 1024;
    int atlasHeight_ = 512;
    std::vector<std::uint8_t> atlas_;
    engine::Vector2 solidUv_;
    std::array<Glyph, 128> ascii_{};
    std::vector<std::pair<std::uint32_t, Glyph>> extra_;
    std::vector<float> kerning_;  // printable ASCII pairs
    float ascent_ = 0, descent_ = 0, capHeight_ = 0;
};

}  // namespace render
