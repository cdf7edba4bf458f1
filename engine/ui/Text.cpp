/*
 * Turns a UTF-8 string into positioned glyph quads and hands them to the UI mesh. Layout() is the
 * cached entry: it picks the font and raster scale, compares a key of its inputs and, when
 * something changed, runs Build(), several times for best fit. Build() decodes, splits and wraps
 * in texels of the rasterised font, then converts the results to node units. OnPopulateMesh() goes
 * through Layout(), whereas MainTexture() only reads the layout last stored, so it answers for
 * whatever Layout() built before. PreferredSize() measures separately and leaves the cache alone.
 */
#include "engine/ui/Text.h"

#include "engine/resources/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A function-local static is constructed on first use, so a font can be set even while other
// static objects are still being initialised.
std::shared_ptr<const Font>& DefaultFontSlot() {
    static std::shared_ptr<const Font> font;
    return font;
}

// Glyphs are rasterised at their on-screen size: font size 30 at scale 1.5 gives 45 texels. The
// clamp bounds this to 1..256, so size 200 at scale 2 is rasterised at 256 and Build() stretches
// the quads to make up the difference.
int RasterSize(int fontSize, float scale) {
    return std::clamp(static_cast<int>(std::lround(static_cast<float>(fontSize) * scale)), 1, 256);
}

// Splits one paragraph into lines no wider than maxWidth (texels), breaking between words, and inside a word
// only when the word alone is too wide. `overlong` tells whether that happened.
std::vector<std::u32string> Wrap(const Font& font, const std::u32string& paragraph, int pixelSize, float maxWidth,
                                 bool& overlong) {
    std::vector<std::u32string> lines;
    std::u32string line;
    // The slack of 0.01 texel keeps float rounding from breaking a line that fits exactly.
    auto fits = [&](const std::u32string& s) { return font.MeasureLine(s, pixelSize) <= maxWidth + 0.01f; };
    size_t i = 0;
    while (i < paragraph.size()) {
        // Each pass takes a run of spaces and the word after it, so i advances every time and the
        // loop ends.
        size_t spaceEnd = i;
        while (spaceEnd < paragraph.size() && paragraph[spaceEnd] == U' ') ++spaceEnd;
        size_t wordEnd = spaceEnd;
        while (wordEnd < paragraph.size() && paragraph[wordEnd] != U' ') ++wordEnd;
        const std::u32string spaces = paragraph.substr(i, spaceEnd - i);
        std::u32string word = paragraph.substr(spaceEnd, wordEnd - spaceEnd);
        i = wordEnd;
        if (fits(line + spaces + word)) {
            line += spaces + word;
            continue;
        }
        if (!line.empty()) {
            lines.push_back(line);
            line.clear();
        }
        // The spaces at a break are dropped; a word wider than the line is cut where it must be.
        while (!word.empty() && !fits(word)) {
            overlong = true;
            // At least one character is taken even if it is wider than the line; with a zero-width
            // rect the loop would otherwise never finish.
            size_t take = 1;
            while (take < word.size() && fits(word.substr(0, take + 1))) ++take;
            lines.push_back(word.substr(0, take));
            word.erase(0, take);
        }
        // What is left of a cut word opens the next line, so following words can still join it.
        line = word;
    }
    // Pushed even when empty: an empty paragraph yields one empty line, which keeps blank lines in
    // the text at full height.
    lines.push_back(line);
    return lines;
}

}  // namespace

void Text::SetDefaultFont(std::shared_ptr<const Font> defaultFont) {
    DefaultFontSlot() = std::move(defaultFont);
}

const std::shared_ptr<const Font>& Text::DefaultFont() {
    // Until the app names one, the font shipped with the assets (looked for once).
    static bool looked = false;
    if (!DefaultFontSlot() && !looked) {
        // Set before loading, so a failed load is not repeated on every call.
        looked = true;
        DefaultFontSlot() = Resources::Load<Font>(kDefaultFontPath);
    }
    return DefaultFontSlot();
}

std::shared_ptr<const Font> Text::UsedFont() const {
    return font ? font : DefaultFont();
}

float Text::RasterScale() const {
    const Canvas* canvas = RectLayout::RootCanvas(GetNode());
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    // A scale of zero or less would shrink every glyph to the one-texel minimum, so 1 is used
    // instead.
    return scale > 0.0f ? scale : 1.0f;
}

// Lays the text out at one font size. `fits` is reset here and turns false when a word had to be
// cut, an unwrapped line is too wide, or the lines are too tall, even if the overflow modes still
// show them. Without glyphs only the line count and size are produced.
Text::TextLayout Text::Build(const Font& usedFont, int size, float scale, const Rect& rect, VerticalWrapMode vertical,
                             bool& fits, bool withGlyphs) const {
    TextLayout layout;
    layout.fontSize = size;
    layout.pixelSize = RasterSize(size, scale);
    // Node units per texel of the glyphs.
    const float k = static_cast<float>(size) / static_cast<float>(layout.pixelSize);
    const FontMetrics metrics = usedFont.Metrics(layout.pixelSize);
    const float lineHeight = metrics.lineHeight * lineSpacing;
    const float lineBox = metrics.ascent - metrics.descent;
    const float maxWidth = rect.width / k;
    const float maxHeight = rect.height / k;

    fits = true;
    std::vector<std::u32string> lines;
    std::u32string paragraph;
    const std::u32string all = Font::DecodeUtf8(text);
    auto endParagraph = [&] {
        if (horizontalOverflow == HorizontalWrapMode::Wrap) {
            bool overlong = false;
            for (auto& l : Wrap(usedFont, paragraph, layout.pixelSize, maxWidth, overlong))
                lines.push_back(std::move(l));
            if (overlong) fits = false;
        } else {
            if (usedFont.MeasureLine(paragraph, layout.pixelSize) > maxWidth + 0.01f) fits = false;
            lines.push_back(paragraph);
        }
        paragraph.clear();
    };
    for (char32_t c : all) {
        if (c == U'\r') continue;
        if (c == U'\n') {
            endParagraph();
            continue;
        }
        paragraph.push_back(c);
    }
    // The last paragraph has no newline to close it. Text ending in a newline therefore gets a
    // final empty line.
    endParagraph();

    // Lines that do not fit the rect's height are dropped (truncate), or kept below it (overflow).
    size_t shown = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        // The last line counts with its ascent-to-descent box, not the full line height. With line
        // height 20, box 18 and a rect 50 texels high, the lines end at 18, 38 and 58, so the
        // third does not fit.
        if (static_cast<float>(i) * lineHeight + lineBox > maxHeight + 0.5f) {
            fits = false;
            if (vertical == VerticalWrapMode::Truncate) shown = i;
            break;
        }
    }
    lines.resize(shown);
    layout.lineCount = static_cast<int>(shown);
    if (shown == 0) return layout;

    const float blockHeight = static_cast<float>(shown - 1) * lineHeight + lineBox;
    // The anchor value counts row by row in threes: 5 gives row 1 and column 2, middle right.
    const int row = static_cast<int>(alignment) / 3;  // 0 upper, 1 middle, 2 lower
    const int col = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
    float top = rect.yMax() / k;
    if (row == 1) top = rect.Center().y / k + blockHeight * 0.5f;
    if (row == 2) top = rect.y / k + blockHeight;

    float widest = 0.0f;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::u32string& line = lines[i];
        const float width = usedFont.MeasureLine(line, layout.pixelSize);
        widest = std::max(widest, width);
        float penX = rect.x / k;
        if (col == 1) penX = rect.Center().x / k - width * 0.5f;
        if (col == 2) penX = rect.xMax() / k - width;
        if (!withGlyphs) continue;
        // y points up, so each further line lowers the baseline.
        const float baseline = top - metrics.ascent - static_cast<float>(i) * lineHeight;
        char32_t previous = 0;
        for (char32_t c : line) {
            if (previous) penX += usedFont.Kerning(previous, c, layout.pixelSize);
            const Glyph glyph = usedFont.GetGlyph(c, layout.pixelSize);
            // Glyphs without an area, such as a space, add no quad but still advance the pen.
            if (glyph.atlasRect.width > 0.0f && glyph.atlasRect.height > 0.0f) {
                const Rect quad{(penX + glyph.bearing.x) * k, (baseline + glyph.bearing.y) * k, glyph.size.x * k,
                                glyph.size.y * k};
                layout.glyphs.push_back({c, quad, glyph.atlasRect});
            }
            penX += glyph.advance;
            previous = c;
        }
    }
    layout.size = glm::vec2(widest * k, blockHeight * k);
    return layout;
}

const Text::TextLayout& Text::Layout() {
    const std::shared_ptr<const Font> usedFont = UsedFont();
    const float scale = RasterScale();
    Key key{text,
            usedFont.get(),
            fontSize,
            static_cast<int>(std::lround(scale * 1000.0f)),
            lineSpacing,
            alignment,
            horizontalOverflow,
            verticalOverflow,
            resizeTextForBestFit,
            resizeTextMinSize,
            resizeTextMaxSize,
            GetRect()};
    // The stored layout shares ownership of its font, so the raw address in the key cannot come to
    // mean another font while the cache holds it. The scale is compared in thousandths, so tinier
    // changes reuse the layout.
    if (m_cached && key == m_key && m_layout.font == usedFont) return m_layout;
    m_key = key;
    m_cached = true;
    m_layout = TextLayout{};
    m_layout.font = usedFont;
    if (!usedFont || text.empty()) return m_layout;

    bool fits = true;
    if (resizeTextForBestFit) {
        // The largest size that fits, by bisection; the smallest one when none does.
        int lo = std::max(1, std::min(resizeTextMinSize, resizeTextMaxSize));
        int hi = std::max(1, std::max(resizeTextMinSize, resizeTextMaxSize));
        int best = lo;
        // With limits 10 and 40 and 27 the largest size that fits, the trials are 25, 33, 29, 27
        // and 28, leaving best at 27.
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            // Trial sizes are only measured: nothing is baked at a size that is not shown.
            Build(*usedFont, mid, scale, key.rect, verticalOverflow, fits, false);
            if (fits) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        m_layout = Build(*usedFont, best, scale, key.rect, verticalOverflow, fits, true);
    } else {
        m_layout = Build(*usedFont, std::max(1, fontSize), scale, key.rect, verticalOverflow, fits, true);
    }
    // Build() returns a layout without a font; left unset, the cache test would fail on every call
    // and MainTexture() would return null.
    m_layout.font = usedFont;
    return m_layout;
}

// Measures at fontSize even when best fit would choose another size.
glm::vec2 Text::PreferredSize() {
    const std::shared_ptr<const Font> usedFont = UsedFont();
    if (!usedFont || text.empty()) return glm::vec2(0.0f);
    const float scale = RasterScale();
    const int size = std::max(1, fontSize);
    const int pixelSize = RasterSize(size, scale);
    const float k = static_cast<float>(size) / static_cast<float>(pixelSize);
    // Width: the widest paragraph unwrapped.
    const glm::vec2 unwrapped = usedFont->MeasureText(text, pixelSize, lineSpacing);
    // Height: wrapped at the current width (or not at all), every line counted.
    bool fits = true;
    const TextLayout layout = Build(*usedFont, size, scale, GetRect(), VerticalWrapMode::Overflow, fits, false);
    // The measured width is in texels and needs k; Build() has already converted its height.
    return {unwrapped.x * k, layout.size.y};
}

std::shared_ptr<const Texture> Text::MainTexture() const {
    if (!m_layout.font || m_layout.pixelSize <= 0) return nullptr;
    return m_layout.font->Atlas(m_layout.pixelSize);
}

void Text::OnPopulateMesh(UiMesh& mesh) {
    const TextLayout& layout = Layout();
    if (layout.glyphs.empty()) return;
    // The atlas rects below are passed on in texels, not as 0..1 coordinates.
    mesh.uvInTexels = true;
    const glm::vec4 c = VertexColor();
    for (const GlyphQuad& glyph : layout.glyphs) {
        const Rect& a = glyph.atlasRect;
        mesh.AddQuad(glyph.rect, {a.x, a.y, a.xMax(), a.yMax()}, c);
    }
}

}  // namespace engine
