/*
 * Turns font bytes into measured advances and glyph bitmaps through FreeType, and packs the
 * bitmaps of every pixel size into one shared atlas texture. Each size has a cache, made by
 * CacheFor, with its font-unit scale, metrics, measured advances and baked glyphs. GetGlyph is the
 * path to drawing: on a cache miss it renders the glyph, finds room with the packer, writes the
 * coverage and stores the result. Advance, Kerning and the measuring functions work from unscaled
 * font units and leave the atlas alone. All sizes share one FreeType face, whose pixel size and
 * glyph slot change with each bake.
 */
#include "engine/media/Font.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace engine {

namespace {
constexpr int kAtlasWidth = 512;
// One atlas holds every size of a font: big enough from the start for a day's texts, so that it rarely grows
// (growing is the one change that uploads it whole).
constexpr int kAtlasStartHeight = 512;
// Doubling from the start height gives 1024, 2048 and then this limit; a glyph that finds no room
// by then stays blank.
constexpr int kAtlasMaxHeight = 4096;
// Empty texels between glyphs and along the borders: the pen starts past them, and the fit tests
// add them on the far side.
constexpr int kPadding = 1;
}  // namespace

// FreeType checks every table it reads, so a damaged or hostile font file is an error, not a crash.
struct Font::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    Face() = default;
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    // The face belongs to the library, so it has to be released first.
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    // Glyph index for a code point; 0 when the font has none.
    [[nodiscard]] unsigned Index(char32_t codepoint) const {
        return FT_Get_Char_Index(face, static_cast<FT_ULong>(codepoint));
    }
};

struct Font::SizeCache {
    // Pixels per font unit: at 20 pixels and 1000 units per em it is 0.02.
    float scale = 1.0f;
    FontMetrics metrics;
    std::unordered_map<char32_t, Glyph> glyphs;
    std::unordered_map<char32_t, float> advances;  // measured, not necessarily baked
};

// Where the next glyph goes in the font's atlas: rows from the bottom up, glyphs left to right.
struct Font::Packer {
    int penX = kPadding;
    int penY = kPadding;
    // Tallest glyph in the current row; it decides how far penY moves when the row ends.
    int rowHeight = 0;
};

std::shared_ptr<Font> Font::LoadFromFile(const std::filesystem::path& file) {
    auto bytes = Resources::ReadFileBytes(file);
    if (!bytes) {
        Log::FileFault(LogLevel::Error, Resources::DisplayName(file), "", "cannot be read");
        return nullptr;
    }
    return FromBytes(std::move(*bytes), file.stem().string());
}

std::shared_ptr<Font> Font::FromBytes(std::vector<std::uint8_t> bytes, std::string name) {
    // The constructor is private, so std::make_shared cannot reach it.
    auto font = std::shared_ptr<Font>(new Font());
    font->m_name = std::move(name);
    // FreeType reads a memory face straight from this buffer without copying it, so the bytes must
    // be in their final place before the face opens and stay unchanged after. m_bytes is declared
    // before m_face and is therefore destroyed after it.
    font->m_bytes = std::move(bytes);
    font->m_face = std::make_unique<Face>();
    Face& face = *font->m_face;
    if (FT_Init_FreeType(&face.library) != 0) {
        face.library = nullptr;
        Log::Error("font '{}': the font library cannot start", font->m_name);
        return nullptr;
    }
    // The order matters: the face is inspected only once it has opened. CacheFor divides by
    // units_per_EM, so zero must be refused here.
    if (font->m_bytes.size() < 12 ||
        FT_New_Memory_Face(face.library, font->m_bytes.data(), static_cast<FT_Long>(font->m_bytes.size()), 0,
                           &face.face) != 0 ||
        !FT_IS_SCALABLE(face.face) || face.face->units_per_EM == 0) {
        // With the handle cleared, ~Face skips FT_Done_Face; FT_Done_FreeType still releases a
        // face that opened but failed the later checks.
        face.face = nullptr;
        Log::Error("font '{}' is not a TrueType font", font->m_name);
        return nullptr;
    }
    return font;
}

// Defined here because the unique_ptr members need Face, SizeCache and Packer to be complete types
// when they delete them.
Font::~Font() = default;

Font::SizeCache& Font::CacheFor(int pixelSize) const {
    // Clamping before the lookup makes 0 share the entry of 1, and 300 that of 256.
    pixelSize = std::clamp(pixelSize, 1, 256);
    auto& slot = m_sizes[pixelSize];
    if (slot) return *slot;
    slot = std::make_unique<SizeCache>();
    SizeCache& cache = *slot;
    const FT_Face face = m_face->face;
    cache.scale = static_cast<float>(pixelSize) / static_cast<float>(face->units_per_EM);
    const int ascent = face->ascender, descent = face->descender;
    // The descender is negative below the baseline, so ascent - descent is the full extent. With
    // ascender 1900, descender -500 and height 2500 the gap is 100 units; at 32 pixels and 2048
    // units per em the line height becomes 39.0625.
    const int lineGap = std::max(0, face->height - (ascent - descent));
    cache.metrics.ascent = static_cast<float>(ascent) * cache.scale;
    cache.metrics.descent = static_cast<float>(descent) * cache.scale;
    cache.metrics.lineGap = static_cast<float>(lineGap) * cache.scale;
    cache.metrics.lineHeight = cache.metrics.ascent - cache.metrics.descent + cache.metrics.lineGap;
    return cache;
}

// Creates the atlas and its packer together on the first call, so m_packer may be dereferenced
// only after this has run.
Texture& Font::AtlasTexture() const {
    if (m_atlas) return *m_atlas;
    m_atlas = std::make_shared<Texture>(kAtlasWidth, kAtlasStartHeight, TextureFormat::RGBA32);
    m_atlas->SetWrapMode(TextureWrapMode::Clamp);
    m_atlas->name = m_name + "_glyphs";
    m_packer = std::make_unique<Packer>();
    // Coverage goes in alpha; colour is white so the text colour tints it.
    auto& raw = m_atlas->RawData();
    for (size_t i = 0; i < raw.size(); i += 4) raw[i] = raw[i + 1] = raw[i + 2] = 255;
    return *m_atlas;
}

float Font::Advance(char32_t codepoint, int pixelSize) const {
    SizeCache& cache = CacheFor(pixelSize);
    if (auto it = cache.glyphs.find(codepoint); it != cache.glyphs.end()) return it->second.advance;
    if (auto it = cache.advances.find(codepoint); it != cache.advances.end()) return it->second;
    FT_Fixed advance = 0;
    float value = 0.0f;
    // FT_LOAD_NO_SCALE gives the advance in font units, whatever pixel size the shared face was
    // last set to. 600 units at scale 0.02 make 12 pixels.
    if (FT_Get_Advance(m_face->face, m_face->Index(codepoint), FT_LOAD_NO_SCALE, &advance) == 0)
        value = static_cast<float>(advance) * cache.scale;
    // A failed query is stored as 0 as well, so FreeType is asked once per code point and size.
    cache.advances.emplace(codepoint, value);
    return value;
}

FontMetrics Font::Metrics(int pixelSize) const {
    return CacheFor(pixelSize).metrics;
}

bool Font::HasGlyph(char32_t codepoint) const {
    return m_face->Index(codepoint) != 0;
}

// The returned reference lasts as long as the font: unordered_map keeps its elements in place when
// it rehashes, and no entry is erased.
const Glyph& Font::GetGlyph(char32_t codepoint, int pixelSize) const {
    SizeCache& cache = CacheFor(pixelSize);
    if (auto it = cache.glyphs.find(codepoint); it != cache.glyphs.end()) return it->second;

    const FT_Face face = m_face->face;
    const unsigned index = m_face->Index(codepoint);
    Glyph glyph;
    glyph.codepoint = codepoint;
    glyph.missing = index == 0;
    glyph.advance = Advance(codepoint, pixelSize);

    // Rendered unhinted at the size's scale; a glyph FreeType refuses is blank (its advance still counts).
    int w = 0, h = 0, left = 0, top = 0;
    // The face still has the size of the last bake, so it is set again here; width 0 means the
    // same as the height. The chain stops at the first failure and leaves w and h at 0, which
    // skips the packing.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::clamp(pixelSize, 1, 256))) == 0 &&
        FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0 &&
        face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        w = static_cast<int>(face->glyph->bitmap.width);
        h = static_cast<int>(face->glyph->bitmap.rows);
        left = face->glyph->bitmap_left;
        top = face->glyph->bitmap_top;
    }
    if (w > 0 && h > 0 && w + 2 * kPadding <= kAtlasWidth) {
        Texture& atlas = AtlasTexture();
        Packer& pack = *m_packer;
        // Starts a new row when the glyph would cross the right edge. With penX 500 and w 20, 521
        // exceeds 512; if penY is 1 and the row is 30 high, the next row starts at 32.
        if (pack.penX + w + kPadding > kAtlasWidth) {
            pack.penX = kPadding;
            pack.penY += pack.rowHeight + kPadding;
            pack.rowHeight = 0;
        }
        // Works out the height needed before touching the texture: penY 500 and h 20 need 521
        // rows, so 512 becomes 1024. If even the maximum is too low, the atlas is left as it was.
        int atlasHeight = atlas.Height();
        while (pack.penY + h + kPadding > atlasHeight && atlasHeight < kAtlasMaxHeight) atlasHeight *= 2;
        const bool grown = atlasHeight != atlas.Height();
        if (pack.penY + h + kPadding <= atlasHeight) {
            if (grown) {
                // Rows go bottom-up, so the glyphs baked so far keep their place when the atlas grows upward.
                std::vector<std::uint8_t> old = atlas.RawData();
                atlas.Reinitialize(kAtlasWidth, atlasHeight, TextureFormat::RGBA32);
                auto& raw = atlas.RawData();
                for (size_t i = 0; i < raw.size(); i += 4) raw[i] = raw[i + 1] = raw[i + 2] = 255;
                // The width stays the same, so each old texel keeps its byte offset and the
                // atlasRect of cached glyphs remains right.
                std::copy(old.begin(), old.end(), raw.begin());
            }
            // The slot still holds this glyph, as nothing has been loaded into the face since the
            // render.
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            auto& raw = atlas.RawData();
            // Coverage goes into the fourth byte of each texel, and the rows are flipped: with
            // penY 32 and h 10, row 0 lands on atlas row 41 and row 9 on row 32.
            for (int row = 0; row < h; ++row) {
                // FreeType rows go top-down (a negative pitch walks them from the bottom).
                const int atlasRow = pack.penY + (h - 1 - row);
                const unsigned char* src = bitmap.pitch >= 0
                                               ? bitmap.buffer + static_cast<size_t>(row) * bitmap.pitch
                                               : bitmap.buffer + static_cast<size_t>(h - 1 - row) * -bitmap.pitch;
                for (int col = 0; col < w; ++col)
                    raw[(static_cast<size_t>(atlasRow) * kAtlasWidth + pack.penX + col) * 4 + 3] = src[col];
            }
            glyph.atlasRect = Rect{static_cast<float>(pack.penX), static_cast<float>(pack.penY), static_cast<float>(w),
                                   static_cast<float>(h)};
            // bitmap_top is measured from the baseline up to the top row, so top 10 and h 14 put
            // the bottom edge at -4, below the baseline.
            glyph.bearing = {static_cast<float>(left), static_cast<float>(top - h)};
            glyph.size = {static_cast<float>(w), static_cast<float>(h)};
            // Only the new glyph's pixels go to the GPU, unless the atlas was made anew to grow.
            if (grown)
                atlas.Apply();
            else
                atlas.ApplyRegion(pack.penX, pack.penY, w, h);
            pack.penX += w + kPadding;
            pack.rowHeight = std::max(pack.rowHeight, h);
        } else {
            // The blank glyph is cached below like any other, so later requests neither retry nor
            // log again.
            Log::Error("font '{}': glyph atlas of size {} is full", m_name, pixelSize);
        }
    }
    return cache.glyphs.emplace(codepoint, glyph).first->second;
}

float Font::Kerning(char32_t left, char32_t right, int pixelSize) const {
    const SizeCache& cache = CacheFor(pixelSize);
    const FT_Face face = m_face->face;
    if (!FT_HAS_KERNING(face)) return 0.0f;
    FT_Vector kern{};
    // Unscaled kerning is in font units, like the advances, so the same scale applies.
    if (FT_Get_Kerning(face, m_face->Index(left), m_face->Index(right), FT_KERNING_UNSCALED, &kern) != 0) return 0.0f;
    return static_cast<float>(kern.x) * cache.scale;
}

std::shared_ptr<const Texture> Font::Atlas(int /*pixelSize*/) const {
    (void)AtlasTexture();
    return m_atlas;
}

float Font::MeasureLine(std::u32string_view line, int pixelSize) const {
    float width = 0.0f;
    for (size_t i = 0; i < line.size(); ++i) {
        width += Advance(line[i], pixelSize);
        // Kerning belongs to pairs: three code points add three advances but two kernings.
        if (i + 1 < line.size()) width += Kerning(line[i], line[i + 1], pixelSize);
    }
    return width;
}

glm::vec2 Font::MeasureText(std::string_view utf8, int pixelSize, float lineSpacing) const {
    const std::u32string text = DecodeUtf8(utf8);
    float widest = 0.0f;
    int lines = 1;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        // The end of the text closes the last line just as a newline does. "ab\n" therefore counts
        // two lines, the second of zero width, and empty text is still one line high.
        if (i == text.size() || text[i] == U'\n') {
            widest = std::max(widest, MeasureLine(std::u32string_view(text).substr(start, i - start), pixelSize));
            if (i < text.size()) ++lines;
            start = i + 1;
        }
    }
    return {widest, static_cast<float>(lines) * Metrics(pixelSize).lineHeight * lineSpacing};
}

std::u32string Font::DecodeUtf8(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t cp = 0;
        // The lead byte gives the number of continuation bytes and the top bits. E2 82 AC starts
        // with 2, then becomes 0x82 and finally 0x20AC.
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= utf8.size() || (static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Skips just the lead byte, so the bytes after it are decoded afresh: C3 41 gives
            // U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

}  // namespace engine
