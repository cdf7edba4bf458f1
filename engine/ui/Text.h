#pragma once
// A string drawn with a font inside a rect: alignment on nine anchors, word wrap, vertical truncation, line
// spacing and an optional best fit.
//
// Glyphs are rasterised at fontSize x the canvas scale (so text is sharp on any screen) and laid out in the
// node's own space; Layout() gives the quads with their atlas rects for whoever draws them.
// Without a font of its own a text uses Text::DefaultFont(): the one the app set, else the asset
// "fonts/DejaVuSans" when there is one (nothing is drawn without a font).
#include "engine/core/Geometry.h"
#include "engine/media/Font.h"
#include "engine/ui/Graphic.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic {
public:
    std::string text;
    std::shared_ptr<const Font> font;
    int fontSize = 14;
    // Multiplies the font's line height.
    float lineSpacing = 1.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    // Takes the largest size from resizeTextMinSize to resizeTextMaxSize at which the text fits the rect.
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    struct GlyphQuad {
        char32_t codepoint = 0;
        Rect rect;       // node space
        Rect atlasRect;  // texels of the atlas
    };
    struct TextLayout {
        std::vector<GlyphQuad> glyphs;
        std::shared_ptr<const Font> font;
        int fontSize = 0;   // the size used (best fit included)
        int pixelSize = 0;  // the raster size of the glyphs (fontSize x canvas scale)
        int lineCount = 0;  // lines shown
        glm::vec2 size{0};  // width of the widest shown line, height of the shown lines (node units)
    };

    // The layout for the current settings and rect (cached until one of them changes).
    const TextLayout& Layout();
    // The font used: the text's own, else the default.
    [[nodiscard]] std::shared_ptr<const Font> UsedFont() const;

    // Widest line without wrapping; height of the lines wrapped at the rect's width.
    [[nodiscard]] glm::vec2 PreferredSize() override;

    [[nodiscard]] std::shared_ptr<const Texture> MainTexture() const override;
    void OnPopulateMesh(UiMesh& mesh) override;

    static constexpr const char* kDefaultFontPath = "fonts/DejaVuSans";
    static void SetDefaultFont(std::shared_ptr<const Font> font);
    [[nodiscard]] static const std::shared_ptr<const Font>& DefaultFont();

private:
    struct Key {
        std::string text;
        const Font* font = nullptr;
        int fontSize = 0;
        int pixelScale1000 = 0;
        float lineSpacing = 0;
        TextAnchor alignment{};
        HorizontalWrapMode horizontal{};
        VerticalWrapMode vertical{};
        bool bestFit = false;
        int minSize = 0, maxSize = 0;
        Rect rect;
        bool operator==(const Key&) const = default;
    };
    [[nodiscard]] float RasterScale() const;
    // The lines and their size; the glyph quads too (baking what they need) when withGlyphs.
    TextLayout Build(const Font& usedFont, int size, float scale, const Rect& rect, VerticalWrapMode vertical,
                     bool& fits, bool withGlyphs) const;

    Key m_key;
    bool m_cached = false;
    TextLayout m_layout;
};

}  // namespace engine
