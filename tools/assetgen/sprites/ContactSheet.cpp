/*
 * Lays the entries out left to right in rows of eight, each image shrunk into its cell with its
 * name beneath. MakeContactSheet paints the opaque background first, because both DrawScaled and
 * Labeller::Draw blend over what is already on the sheet. The font is loaded once per sheet, and
 * when that fails the labels are skipped while the images are still drawn.
 */
#include "tools/assetgen/sprites/ContactSheet.h"

// The rasteriser is compiled here, private to this file.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace assetgen {

namespace {

// Pixels: a full sheet is 8 * 200 = 1600 wide, and each row takes 200 for the image plus 26 for
// its label.
constexpr int kCell = 200;
constexpr int kLabel = 26;
constexpr int kColumns = 8;

// Area-averaged scaling of `src` into a box of `size` pixels, keeping its proportions; never scales up.
void DrawScaled(Image& dst, const Image& src, int left, int top, int size) {
    // The longer side decides the scale: 400x200 in a box of 184 gives 0.46, so 184x92, centred
    // with 46 rows free above.
    const float scale =
        std::min(1.0f, static_cast<float>(size) / static_cast<float>(std::max(src.Width(), src.Height())));
    // A very thin image would round to zero pixels here, so each side keeps at least one.
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(src.Width()) * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(src.Height()) * scale)));
    const int x0 = left + (size - w) / 2, y0 = top + (size - h) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer spans that abut without gaps: for 400 columns into 184, x = 0 averages
            // columns 0 and 1, x = 5 averages 10 to 12. The max keeps a span from being empty, so
            // the division below has a non-zero count.
            const int sx0 = x * src.Width() / w, sx1 = std::max(sx0 + 1, (x + 1) * src.Width() / w);
            const int sy0 = y * src.Height() / h, sy1 = std::max(sy0 + 1, (y + 1) * src.Height() / h);
            glm::vec4 acc(0.0f);
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx) acc += src.At(sx, sy);
            acc /= static_cast<float>((sx1 - sx0) * (sy1 - sy0));
            glm::vec4& d = dst.At(x0 + x, y0 + y);
            // Source-over with premultiplied colour: acc is not multiplied by its own alpha again.
            // Nothing is clipped here, so the caller must keep the box inside dst.
            d = acc + d * (1.0f - acc.a);
        }
}

class Labeller {
public:
    explicit Labeller(const std::filesystem::path& font) {
        std::ifstream in(font, std::ios::binary);
        if (!in) return;
        m_data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const auto* bytes = reinterpret_cast<const unsigned char*>(m_data.data());
        // The empty check comes first so that stb never reads from an empty buffer. m_font keeps a
        // pointer into m_data, which must therefore stay unchanged while glyphs are drawn.
        m_ok = !m_data.empty() && stbtt_InitFont(&m_font, bytes, stbtt_GetFontOffsetForIndex(bytes, 0)) != 0;
    }

    // Centred on `centreX`, baseline at `baseline`; Latin text only is needed here.
    void Draw(Image& dst, const std::string& text, int centreX, int baseline, float px, const glm::vec4& colour) {
        if (!m_ok) return;
        const float scale = stbtt_ScaleForPixelHeight(&m_font, px);
        float width = 0.0f;
        // The first pass just measures, since centring needs the full width before the first glyph
        // is placed. Each byte is taken as one code point, unsigned so that values above 127 do
        // not turn negative.
        for (unsigned char c : text) {
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&m_font, c, &advance, &bearing);
            width += static_cast<float>(advance) * scale;
        }
        float pen = static_cast<float>(centreX) - width * 0.5f;
        for (unsigned char c : text) {
            int advance = 0, bearing = 0, w = 0, h = 0, xoff = 0, yoff = 0;
            stbtt_GetCodepointHMetrics(&m_font, c, &advance, &bearing);
            // xoff and yoff lead from the pen and baseline to the bitmap's top left corner. A
            // space has zero size and skips the loops. stb allocates the bitmap, so each one is
            // freed below.
            unsigned char* bitmap = stbtt_GetCodepointBitmap(&m_font, scale, scale, c, &w, &h, &xoff, &yoff);
            const int gx = static_cast<int>(std::lround(pen)) + xoff, gy = baseline + yoff;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int tx = gx + x, ty = gy + y;
                    // Clips at the sheet's edges; a long name can still run into the neighbouring
                    // cell.
                    if (tx < 0 || ty < 0 || tx >= dst.Width() || ty >= dst.Height()) continue;
                    dst.BlendOver(tx, ty, colour, static_cast<float>(bitmap[y * w + x]) / 255.0f);
                }
            stbtt_FreeBitmap(bitmap, nullptr);
            pen += static_cast<float>(advance) * scale;
        }
    }

private:
    std::vector<char> m_data;
    stbtt_fontinfo m_font{};
    bool m_ok = false;
};

}  // namespace

Image MakeContactSheet(const std::vector<SheetEntry>& entries, const std::filesystem::path& font,
                       const glm::vec4& background) {
    // Rounds up: 9 entries give (9 + 7) / 8 = 2 rows. No entries still give one blank row.
    const int rows = std::max(1, static_cast<int>((entries.size() + kColumns - 1) / kColumns));
    Image sheet(kColumns * kCell, rows * (kCell + kLabel));
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x) {
            // A faint checker inside each cell shows where a sprite is transparent.
            const bool check = ((x / 16) + (y / 16)) % 2 == 0;
            const float lift = check ? 0.03f : 0.0f;
            sheet.At(x, y) = glm::vec4(glm::vec3(background) + lift, 1.0f);
        }
    Labeller labels(font);
    for (size_t i = 0; i < entries.size(); ++i) {
        const int col = static_cast<int>(i % kColumns), row = static_cast<int>(i / kColumns);
        const int left = col * kCell, top = row * (kCell + kLabel);
        // An inset of 8 pixels on each side leaves a box of 184. The image pointer is
        // dereferenced, so it must be set.
        DrawScaled(sheet, *entries[i].image, left + 8, top + 8, kCell - 16);
        labels.Draw(sheet, entries[i].name, left + kCell / 2, top + kCell + kLabel / 2, 18.0f,
                    glm::vec4(0.96f, 0.93f, 1.0f, 1.0f));
    }
    return sheet;
}

}  // namespace assetgen
