/*
 * Loads a TrueType font and bakes it into a one-channel distance-field atlas with metrics, kerning
 * and glyph quads at one base size. Load reads the file and Bake fills the rest, so a Font that
 * Load hands out is complete; a failure gives null and a reason instead. Text is then decoded by
 * NextCodePoint and looked up through GetGlyph and Kerning, as MeasureWidth does before scaling
 * from the base size.
 */
#include "render/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace render {
namespace {
constexpr int kPadding = 6;  // pixels of distance field around each glyph
constexpr unsigned char kOnEdge = 128;
// The value falls from 128 at the outline by about 21.3 a pixel, reaching 0 just at the padding's
// 6 pixels.
constexpr float kDistanceScale = 128.0f / kPadding;
constexpr std::uint32_t kFirstAscii = 32, kLastAscii = 126;
constexpr std::uint32_t kAsciiCount = kLastAscii - kFirstAscii + 1;
// Stars for upgrade levels, a times sign, a middle dot, an ellipsis, currency signs; the upgrade icons'
// hammer and pick, arrow and coin.
constexpr std::uint32_t kExtraCodePoints[] = {0x2605, 0x2606, 0x00D7, 0x00B7, 0x2026, 0x20AC, 0xFFFD,
                                              0x2692, 0x2191, 0x25CF, 0x25CB, 0x25A0, 0x26A1, 0x2192};
}  // namespace

std::uint32_t NextCodePoint(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // pos must lie inside the text: the first byte is read before any length check.
    const unsigned char c = byte(pos);
    // The lead byte's high bits tell the length; 0 marks a stray continuation byte or an invalid
    // lead.
    int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || pos + static_cast<std::size_t>(length) > text.size()) {
        ++pos;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload bits: 0xE2 0x98 0x85 gives 2, then 0x98, then 0x2605.
    std::uint32_t cp = length == 1 ? c : c & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) {
            // Skips one byte only, so a good character after the broken one is still read.
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    pos += static_cast<std::size_t>(length);
    return cp;
}

std::unique_ptr<Font> Font::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the font " + path;
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font());
    font->file_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!font->Bake(error)) return nullptr;
    return font;
}

std::string Font::FindDefault() {
    for (const char* path :
         {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
          "/usr/share/fonts/dejavu/DejaVuSans.ttf"}) {
        // With an error code the test doesn't throw when a path can't be examined; the search goes
        // on.
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

bool Font::Bake(std::string& error) {
    stbtt_fontinfo info;
    if (file_.empty() || !stbtt_InitFont(&info, file_.data(), stbtt_GetFontOffsetForIndex(file_.data(), 0))) {
        error = "not a TrueType font";
        return false;
    }
    const float scale = stbtt_ScaleForPixelHeight(&info, kBaseSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    ascent_ = static_cast<float>(ascent) * scale;
    descent_ = static_cast<float>(descent) * scale;
    int hx0 = 0, hy0 = 0, hx1 = 0, hy1 = 0;
    // The top of the flat-topped H, measured from the baseline, serves as the height of capitals.
    stbtt_GetCodepointBox(&info, 'H', &hx0, &hy0, &hx1, &hy1);
    capHeight_ = static_cast<float>(hy1) * scale;

    atlas_.assign(static_cast<std::size_t>(atlasWidth_ * atlasHeight_), 0);
    // A solid block in the top-left corner, then glyphs packed in rows.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) atlas_[static_cast<std::size_t>(y * atlasWidth_ + x)] = 255;
    // The block's middle, so blending with neighbouring texels still reads 255.
    solidUv_ = {2.0f / static_cast<float>(atlasWidth_), 2.0f / static_cast<float>(atlasHeight_)};
    // Starts to the right of the block, with a row height that keeps the next row below it even
    // when the first glyphs are low.
    int penX = 6, penY = 0, rowHeight = 6;

    auto bake = [&](std::uint32_t cp, Glyph& g) -> bool {
        int advance = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info, static_cast<int>(cp), &advance, &lsb);
        // Set before the bitmap is asked for, so a space still has its width.
        g.advance = static_cast<float>(advance) * scale;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf = stbtt_GetCodepointSDF(&info, scale, static_cast<int>(cp), kPadding, kOnEdge,
                                                   kDistanceScale, &w, &h, &xoff, &yoff);
        if (sdf == nullptr) return true;  // nothing to draw (a space)
        if (penX + w + 1 > atlasWidth_) {
            penX = 0;
            penY += rowHeight + 1;
            rowHeight = 0;
        }
        if (penY + h > atlasHeight_) {
            stbtt_FreeSDF(sdf, nullptr);
            error = "font atlas too small";
            return false;
        }
        for (int y = 0; y < h; ++y) {
            std::copy_n(sdf + y * w, w, atlas_.begin() + (penY + y) * atlasWidth_ + penX);
        }
        stbtt_FreeSDF(sdf, nullptr);
        const float aw = static_cast<float>(atlasWidth_), ah = static_cast<float>(atlasHeight_);
        g.x0 = static_cast<float>(xoff);
        g.x1 = static_cast<float>(xoff + w);
        // The bitmap's offset runs downwards from the baseline and the quad's y upwards: yoff -20
        // and h 24 give a top of 20 and a bottom of -4.
        g.y1 = static_cast<float>(-yoff);
        g.y0 = static_cast<float>(-yoff - h);
        g.u0 = static_cast<float>(penX) / aw;
        g.u1 = static_cast<float>(penX + w) / aw;
        g.v0 = static_cast<float>(penY + h) / ah;  // bottom of the quad
        g.v1 = static_cast<float>(penY) / ah;      // top of the quad
        g.hasQuad = true;
        penX += w + 1;
        rowHeight = std::max(rowHeight, h);
        return true;
    };

    for (std::uint32_t cp = kFirstAscii; cp <= kLastAscii; ++cp) {
        if (!bake(cp, ascii_[cp])) return false;
    }
    for (std::uint32_t cp : kExtraCodePoints) {
        // Left out when the font lacks it, so GetGlyph answers with '?' rather than the font's
        // missing-glyph shape.
        if (stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) == 0) continue;
        Glyph g;
        if (!bake(cp, g)) return false;
        extra_.emplace_back(cp, g);
    }
    kerning_.assign(kAsciiCount * kAsciiCount, 0.0f);
    for (std::uint32_t a = 0; a < kAsciiCount; ++a) {
        for (std::uint32_t b = 0; b < kAsciiCount; ++b) {
            const int k = stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a + kFirstAscii),
                                                        static_cast<int>(b + kFirstAscii));
            // The left character picks the row: 'A' before 'V' sits at 33 * 95 + 54 = 3189.
            kerning_[a * kAsciiCount + b] = static_cast<float>(k) * scale;
        }
    }
    return true;
}

const Glyph& Font::GetGlyph(std::uint32_t cp) const {
    if (cp >= kFirstAscii && cp <= kLastAscii) return ascii_[cp];
    for (const auto& [code, glyph] : extra_) {
        if (code == cp) return glyph;
    }
    return ascii_['?'];
}

float Font::Kerning(std::uint32_t left, std::uint32_t right) const {
    // Pairs reaching outside printable ASCII get none, which also covers the 0 that MeasureWidth
    // passes before the first character.
    if (left < kFirstAscii || left > kLastAscii || right < kFirstAscii || right > kLastAscii) return 0;
    return kerning_[(left - kFirstAscii) * kAsciiCount + (right - kFirstAscii)];
}

float Font::MeasureWidth(std::string_view text, float pixelSize) const {
    float width = 0;
    std::uint32_t previous = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::uint32_t cp = NextCodePoint(text, pos);
        width += Kerning(previous, cp) + GetGlyph(cp).advance;
        previous = cp;
    }
    return width * pixelSize / kBaseSize;
}

}  // namespace render
