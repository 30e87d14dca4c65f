// The page ships DejaVu Sans cut to the characters the atlas bakes: the cut font must bake the very atlas
// the whole one does, and every character the game writes in a label, a number or a message must be in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "render/Font.h"

namespace {

#ifdef DIGDEEP_FONT_SUBSET
// A failed load is reported but still returns null, so callers must assert on the result before
// using it.
std::unique_ptr<render::Font> LoadFont(const std::string& path) {
    std::string error;
    auto font = render::Font::Load(path, error);
    EXPECT_NE(font, nullptr) << path << ": " << error;
    return font;
}

// The lead byte carries the top bits and each following byte six more: U+00B7 becomes C2 B7, and
// U+2605 becomes E2 98 85.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The text of every string literal in a C++ source, its \u, \U and \x escapes resolved (comments and
// character literals skipped).
std::string StringLiterals(const std::string& source) {
    // One pass over the source, where each branch leaves i on the last character it consumed and
    // the loop's own step moves past it.
    std::string out;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
            i = source.find('\n', i);
            if (i == std::string::npos) break;
        } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
            // The search starts two characters on, so the star that opens the comment cannot also
            // close it.
            i = source.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
        } else if (c == '\'') {
            // Character literals have to be stepped over, or a quoted double quote would open a
            // string that is not there. The character after a backslash is skipped too, so an
            // escaped quote does not end the literal early.
            for (++i; i < source.size() && source[i] != '\''; ++i)
                if (source[i] == '\\') ++i;
        } else if (c == '"') {
            for (++i; i < source.size() && source[i] != '"'; ++i) {
                if (source[i] != '\\') {
                    out += source[i];
                    continue;
                }
                const char kind = source[++i];
                const std::size_t digits = kind == 'u' ? 4 : kind == 'U' ? 8 : kind == 'x' ? 2 : 0;
                if (digits == 0) {
                    out += ' ';  // \n, \", \\ ...: nothing the font draws
                    continue;
                }
                const std::uint32_t value =
                    static_cast<std::uint32_t>(std::stoul(source.substr(i + 1, digits), nullptr, 16));
                // A \x escape is added as a raw byte, so \xC2\xB7 joins into one character.
                // Passing each byte through AppendUtf8 would encode them as two separate ones.
                if (kind == 'x')
                    out += static_cast<char>(value);  // a UTF-8 byte spelled out
                else
                    AppendUtf8(out, value);
                // i stands on the escape's letter, so adding the digit count puts it on the last
                // digit.
                i += digits;
            }
            // The line break keeps the bytes of neighbouring literals apart, and the caller skips
            // it as a control character.
            out += '\n';
        }
    }
    return out;
}

TEST(FontSubset, BakesTheAtlasOfTheWholeFont) {
    auto whole = LoadFont(render::Font::FindDefault());
    auto subset = LoadFont(DIGDEEP_FONT_SUBSET);
    ASSERT_TRUE(whole && subset);
    // Guards the point of cutting the font: the subset must be under a tenth of the whole file.
    EXPECT_LT(std::filesystem::file_size(DIGDEEP_FONT_SUBSET),
              std::filesystem::file_size(render::Font::FindDefault()) / 10);
    EXPECT_EQ(subset->ascent(), whole->ascent());
    EXPECT_EQ(subset->descent(), whole->descent());
    EXPECT_EQ(subset->capHeight(), whole->capHeight());
    EXPECT_TRUE(subset->atlas() == whole->atlas()) << "the glyphs are not drawn the same";
    // Covers printable ASCII, 95 characters and so 9025 ordered pairs; the kerning check asserts,
    // so it stops at the first mismatch instead of flooding the log.
    for (std::uint32_t a = 32; a <= 126; ++a) {
        EXPECT_EQ(subset->GetGlyph(a).advance, whole->GetGlyph(a).advance) << a;
        for (std::uint32_t b = 32; b <= 126; ++b) {
            ASSERT_EQ(subset->Kerning(a, b), whole->Kerning(a, b)) << "kerning of " << a << " and " << b;
        }
    }
    EXPECT_NE(whole->Kerning('A', 'V'), 0.0f);  // the kerning compared is there at all
}

TEST(FontSubset, HoldsEveryCharacterTheGameWrites) {
    auto subset = LoadFont(DIGDEEP_FONT_SUBSET);
    ASSERT_TRUE(subset);
    // A character without a glyph comes back as the one for '?', so comparing addresses finds it.
    // This is also why '?' itself is skipped below.
    const render::Glyph* missing = &subset->GetGlyph('?');
    std::set<std::uint32_t> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DIGDEEP_SOURCE_DIR "/src")) {
        const auto extension = entry.path().extension();
        if (extension != ".cpp" && extension != ".h") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text =
            StringLiterals(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        // NextCodePoint moves pos forward, so the loop has no step of its own.
        for (std::size_t pos = 0; pos < text.size();) {
            const std::uint32_t cp = render::NextCodePoint(text, pos);
            if (cp < 32 || cp == '?' || written.count(cp) != 0) continue;
            // Recorded before the check, so a missing character is reported once, for the first
            // file found writing it.
            written.insert(cp);
            EXPECT_NE(&subset->GetGlyph(cp), missing)
                << "U+" << std::hex << cp << " is written in " << entry.path() << " but has no glyph";
        }
    }
    // Without this count, a scan that found no files or lost the escapes would pass with nothing
    // checked.
    const auto symbols =
        std::count_if(written.begin(), written.end(), [](std::uint32_t cp) { return cp > 126; });
    EXPECT_GE(symbols, 5) << "the game's symbols (stars, the middle dot...) were not found in its texts";
}
#else
// Stands in under the same test name when no subset font is defined, so the log shows a skip
// rather than no test.
TEST(FontSubset, BakesTheAtlasOfTheWholeFont) {
    GTEST_SKIP() << "pyftsubset (fonttools) is not installed: the page's font is not made here";
}
#endif

}  // namespace
