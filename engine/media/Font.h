#pragma once
// A TrueType font with its glyphs baked on demand into one atlas that every pixel size shares.
//
// Units are pixels, y up. A glyph's quad sits at pen + bearing with the glyph's size; its pixels are
// atlasRect in Atlas() (bottom-left origin like every Texture). The atlas grows as new glyphs are baked: each
// new glyph is applied as its own region, so the renderer uploads only its pixels; when the atlas runs out of
// room its height doubles (the one whole upload). Take texture coordinates as atlasRect / atlas size at draw
// time. Atlas pixels are white with alpha = coverage. Measuring (advances, kerning, metrics) bakes nothing.
#include "engine/media/Geometry.h"
#include "engine/media/Texture.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct Glyph {
    char32_t codepoint = 0;
    Rect atlasRect;           // pixels in the atlas; empty for blank glyphs (space)
    glm::vec2 bearing{0.0f};  // from the pen on the baseline to the quad's bottom-left corner
    glm::vec2 size{0.0f};     // quad size
    float advance = 0.0f;     // how far the pen moves after this glyph (before kerning)
    bool missing = false;     // the font has no such glyph (the font's "missing" box is drawn)
};

struct FontMetrics {
    float ascent = 0.0f;   // above the baseline, positive
    float descent = 0.0f;  // below the baseline, negative
    float lineGap = 0.0f;
    float lineHeight = 0.0f;  // ascent - descent + lineGap: baseline to baseline
};

class Font {
public:
    static constexpr std::array<std::string_view, 2> kExtensions{".ttf", ".otf"};
    static std::shared_ptr<Font> LoadFromFile(const std::filesystem::path& file);
    // nullptr and one error line when the bytes are not a font.
    static std::shared_ptr<Font> FromBytes(std::vector<std::uint8_t> bytes, std::string name);

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    [[nodiscard]] const std::string& Name() const { return m_name; }
    [[nodiscard]] FontMetrics Metrics(int pixelSize) const;
    [[nodiscard]] bool HasGlyph(char32_t codepoint) const;
    // Baked into the atlas on first use. Sizes are clamped to 1..256.
    [[nodiscard]] const Glyph& GetGlyph(char32_t codepoint, int pixelSize) const;
    // The glyph's advance without baking it.
    [[nodiscard]] float Advance(char32_t codepoint, int pixelSize) const;
    // Extra advance between two glyphs (usually zero or negative).
    [[nodiscard]] float Kerning(char32_t left, char32_t right, int pixelSize) const;
    // The one atlas of every size (the argument is kept for callers that name the size they draw).
    [[nodiscard]] std::shared_ptr<const Texture> Atlas(int pixelSize = 0) const;

    // Pen advance of one line (no line breaks), kerning included.
    [[nodiscard]] float MeasureLine(std::u32string_view line, int pixelSize) const;
    // Width of the widest line and height of all lines ('\n' breaks; lineSpacing scales the line height).
    [[nodiscard]] glm::vec2 MeasureText(std::string_view utf8, int pixelSize, float lineSpacing = 1.0f) const;

    // UTF-8 to code points; malformed bytes become U+FFFD.
    [[nodiscard]] static std::u32string DecodeUtf8(std::string_view utf8);

private:
    struct Face;
    struct SizeCache;
    struct Packer;
    Font() = default;
    SizeCache& CacheFor(int pixelSize) const;
    Texture& AtlasTexture() const;

    std::string m_name;
    std::vector<std::uint8_t> m_bytes;
    std::unique_ptr<Face> m_face;
    mutable std::map<int, std::unique_ptr<SizeCache>> m_sizes;
    mutable std::shared_ptr<Texture> m_atlas;
    mutable std::unique_ptr<Packer> m_packer;
};

}  // namespace engine
