/*
 * Turns one line of text into quads in two passes: the first makes the font bake each glyph, the
 * second places them. The atlas is fetched and uploaded between the two, so the texture and the uv
 * divisor both match the finished atlas.
 */
#include "engine/render/GlyphRun.h"

namespace engine {

glm::vec2 AddGlyphRun(QuadBatch& quads, GpuCache& cache, const Font& font, std::u32string_view line, int pixelSize,
                      glm::vec2 pen, float scale, const glm::vec4& color) {
    const glm::u8vec4 packed = QuadBatch::PackColor(color);
    // Bake the whole line first: baking can grow the atlas, and every quad must use its final size.
    for (char32_t c : line) (void)font.GetGlyph(c, pixelSize);
    const std::shared_ptr<const Texture> atlas = font.Atlas(pixelSize);
    // Without a usable atlas nothing is drawn and the pen comes back unmoved.
    if (!atlas || atlas->Width() < 1 || atlas->Height() < 1) return pen;
    const unsigned texture = cache.TextureFor(*atlas);
    const glm::vec2 atlasSize(static_cast<float>(atlas->Width()), static_cast<float>(atlas->Height()));
    for (size_t i = 0; i < line.size(); ++i) {
        const Glyph& glyph = font.GetGlyph(line[i], pixelSize);
        // A glyph with an empty atlas rectangle adds no quad but still moves the pen.
        if (glyph.atlasRect.width > 0.0f && glyph.atlasRect.height > 0.0f) {
            const glm::vec2 min = pen + glyph.bearing * scale;
            const glm::vec2 max = min + glyph.size * scale;
            const glm::vec2 uvMin = glyph.atlasRect.Position() / atlasSize;
            const glm::vec2 uvMax = (glyph.atlasRect.Position() + glyph.atlasRect.Size()) / atlasSize;
            quads.Add(texture, {{{{min.x, min.y, 0.0f}, {uvMin.x, uvMin.y}, packed},
                                 {{max.x, min.y, 0.0f}, {uvMax.x, uvMin.y}, packed},
                                 {{max.x, max.y, 0.0f}, {uvMax.x, uvMax.y}, packed},
                                 {{min.x, max.y, 0.0f}, {uvMin.x, uvMax.y}, packed}}});
        }
        pen.x += glyph.advance * scale;
        // Kerning belongs to a pair, so nothing is added after the last character.
        if (i + 1 < line.size()) pen.x += font.Kerning(line[i], line[i + 1], pixelSize) * scale;
    }
    return pen;
}

}  // namespace engine
