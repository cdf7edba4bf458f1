/*
 * Holds an image as bytes in memory, moves it to and from PNG, and tracks which parts changed so
 * that a GPU copy can be refreshed cheaply. Loading goes through Decode, which fills the texture
 * only once the whole image has been read. SetPixel and SetPixels leave the revision alone, so a
 * batch of writes must end in Apply or ApplyRegion. ApplyRegion logs rects against revision
 * numbers, and ChangedSince merges those newer than a given copy. Changes that bump the revision
 * without logging a rect force a full upload.
 */
#include "engine/media/Texture.h"

#include "engine/core/Log.h"
#include "engine/media/RenderBackend.h"
#include "engine/media/RenderTexture.h"
#include "engine/resources/Resources.h"

#include <png.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// Rounds to nearest, so a byte that went through ToFloat comes back unchanged, and 0.5 gives
// 127.5, stored as 128. Values are clamped first because the cast could not hold anything outside
// 0..255.
std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
float ToFloat(std::uint8_t b) {
    return static_cast<float>(b) / 255.0f;
}

// Images are PNG only, read with libpng. No side may pass this, and the pixels may not be more than deflate can
// make from the file's own size: a few bytes never become gigabytes.
constexpr std::uint32_t kMaxSide = 8192;
constexpr std::uint64_t kMaxInflation = 1100;  // deflate's best ratio is about 1032:1
// Floor for small files: 100 bytes times 1100 is 110000, so the budget is raised to 1048576 bytes,
// just enough for a 512x512 RGBA image.
constexpr std::uint64_t kMinBudget = 1u << 20;
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

std::shared_ptr<Texture> Texture::LoadFromFile(const std::filesystem::path& file) {
    const auto bytes = Resources::ReadFileBytes(file);
    if (!bytes) {
        Log::FileFault(LogLevel::Error, Resources::DisplayName(file), "", "cannot be read");
        return nullptr;
    }
    auto texture = std::make_shared<Texture>();
    std::string reason;
    if (!texture->Decode(*bytes, reason)) {
        Log::FileFault(LogLevel::Error, Resources::DisplayName(file), "", "cannot be used as a texture: " + reason);
        return nullptr;
    }
    texture->SetWrapMode(TextureWrapMode::Clamp);
    texture->name = file.stem().string();
    return texture;
}

Texture::Texture(int width, int height, TextureFormat format) {
    if (width < 1 || height < 1) {
        Log::Error("texture size {}x{} is too small; using 1x1", width, height);
        width = std::max(width, 1);
        height = std::max(height, 1);
    }
    Reinitialize(width, height, format);
}

void Texture::SetWrapMode(TextureWrapMode mode) {
    m_wrapMode = mode;
    BumpRevision();
}

void Texture::SetFilter(FilterMode mode) {
    m_filterMode = mode;
    BumpRevision();
}

void Texture::ApplyRegion(int x, int y, int width, int height) {
    // Both corners are clamped rather than the size, so a rect hanging over an edge keeps just its
    // inside part: x = -2 with width 5 becomes 0..3.
    const int x0 = std::clamp(x, 0, m_width), y0 = std::clamp(y, 0, m_height);
    const int x1 = std::clamp(x + std::max(0, width), 0, m_width);
    const int y1 = std::clamp(y + std::max(0, height), 0, m_height);
    if (x1 <= x0 || y1 <= y0) return;
    // A change of another kind since the last region breaks the chain.
    if (!m_regions.empty() && m_regions.back().revision != Revision()) m_regions.clear();
    constexpr size_t kRemembered = 64;
    if (m_regions.size() == kRemembered) m_regions.erase(m_regions.begin());
    BumpRevision();
    // Logged after the bump, so the entry carries the revision this change produced, which is what
    // the chain test above and ChangedSince compare.
    m_regions.push_back({Revision(), {x0, y0, x1 - x0, y1 - y0}});
}

// With regions logged for revisions 10, 11 and 12, a copy at 10 needs the last two and a copy at 9
// all three, while one at 8 gets nullopt because the change to 9 is not in the log. The counting
// relies on each bump raising the revision by one.
std::optional<Texture::PixelRect> Texture::ChangedSince(unsigned revision) const {
    // A copy that is already current also gets nullopt, so the result alone does not tell that
    // something changed.
    if (m_regions.empty() || m_regions.back().revision != Revision() || revision >= Revision()) return std::nullopt;
    // Regions are consecutive revisions: the copy must be no older than the one before the first kept.
    const size_t count = Revision() - revision;
    if (count > m_regions.size()) return std::nullopt;
    int x0 = m_width, y0 = m_height, x1 = 0, y1 = 0;
    for (size_t i = m_regions.size() - count; i < m_regions.size(); ++i) {
        const PixelRect& r = m_regions[i].rect;
        x0 = std::min(x0, r.x);
        y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.width);
        y1 = std::max(y1, r.y + r.height);
    }
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

// Bad sizes return before any member is touched. The region log needs no clearing: the bump leaves
// its last entry behind the current revision, which ChangedSince treats as a broken chain.
bool Texture::Reinitialize(int width, int height, TextureFormat format) {
    if (width < 1 || height < 1) return false;
    m_width = width;
    m_height = height;
    m_format = format;
    m_pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    if (format == TextureFormat::RGB24)
        for (size_t i = 3; i < m_pixels.size(); i += 4) m_pixels[i] = 255;
    BumpRevision();
    return true;
}

// Size must be at least 1; GetPixel ensures this by returning early when there are no pixels.
int Texture::WrapCoord(int value, int size) const {
    switch (m_wrapMode) {
        case TextureWrapMode::Clamp:
            return std::clamp(value, 0, size - 1);
        case TextureWrapMode::Repeat: {
            // The remainder takes the sign of value, so with size 4, -1 gives -1 and is moved up
            // to 3.
            const int m = value % size;
            return m < 0 ? m + size : m;
        }
        case TextureWrapMode::Mirror: {
            // One period is the image followed by its mirror, with the edge texel repeated: with
            // size 4, 4 maps to 3, 5 to 2, and -1 becomes 7 and then 0.
            const int period = size * 2;
            int m = value % period;
            if (m < 0) m += period;
            return m < size ? m : period - 1 - m;
        }
    }
    return 0;
}

glm::vec4 Texture::GetPixel(int x, int y) const {
    if (m_pixels.empty()) return glm::vec4(0.0f);
    x = WrapCoord(x, m_width);
    y = WrapCoord(y, m_height);
    const std::uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
    return {ToFloat(p[0]), ToFloat(p[1]), ToFloat(p[2]), ToFloat(p[3])};
}

void Texture::SetPixel(int x, int y, const glm::vec4& color) {
    // A default-constructed texture has width and height 0, so this test also keeps the indexing
    // below off its empty buffer.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    std::uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = m_format == TextureFormat::RGB24 ? 255 : ToByte(color.a);
}

glm::vec4 Texture::GetPixelBilinear(float u, float v) const {
    if (m_pixels.empty()) return glm::vec4(0.0f);
    // The half-texel shift puts texel centres on whole numbers: with width 4, u = 0.5 gives 1.5,
    // an even blend of texels 1 and 2.
    const float fx = u * static_cast<float>(m_width) - 0.5f;
    const float fy = v * static_cast<float>(m_height) - 0.5f;
    // Floor rather than a plain cast, which rounds toward zero: u = 0 gives -0.5, which must
    // become texel -1 with a weight of 0.5, and GetPixel then wraps that -1.
    const float x0f = std::floor(fx);
    const float y0f = std::floor(fy);
    const float tx = fx - x0f;
    const float ty = fy - y0f;
    const int x0 = static_cast<int>(x0f);
    const int y0 = static_cast<int>(y0f);
    const glm::vec4 bottom = glm::mix(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
    const glm::vec4 top = glm::mix(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
    return glm::mix(bottom, top, ty);
}

std::vector<glm::vec4> Texture::GetPixels() const {
    std::vector<glm::vec4> colors;
    colors.reserve(static_cast<size_t>(m_width) * m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) colors.push_back(GetPixel(x, y));
    return colors;
}

bool Texture::SetPixels(std::span<const glm::vec4> colors) {
    if (colors.size() != static_cast<size_t>(m_width) * m_height) {
        Log::Error("SetPixels on texture '{}' got {} colours for {}x{} pixels", name, colors.size(), m_width, m_height);
        return false;
    }
    size_t i = 0;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) SetPixel(x, y, colors[i++]);
    return true;
}

std::vector<std::uint8_t> Texture::EncodeToPNG() const {
    std::vector<std::uint8_t> png;
    if (m_pixels.empty()) return png;
    const int comp = m_format == TextureFormat::RGB24 ? 3 : 4;
    // PNG rows go top-down; ours go bottom-up.
    std::vector<std::uint8_t> rows(static_cast<size_t>(m_width) * m_height * comp);
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* src = &m_pixels[static_cast<size_t>(y) * m_width * 4];
        std::uint8_t* dst = &rows[static_cast<size_t>(m_height - 1 - y) * m_width * comp];
        for (int x = 0; x < m_width; ++x)
            for (int c = 0; c < comp; ++c) dst[x * comp + c] = src[x * 4 + c];
    }
    // Captures nothing so that it converts to the plain function pointer stb expects; the output
    // vector travels as the context pointer. Appending keeps the result right however many pieces
    // the data arrives in.
    auto write = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(write, &png, m_width, m_height, comp, rows.data(), m_width * comp)) {
        Log::Error("could not encode texture '{}' as PNG", name);
        png.clear();
    }
    return png;
}

bool Texture::LoadImage(std::span<const std::uint8_t> bytes) {
    std::string reason;
    if (Decode(bytes, reason)) return true;
    Log::Error("LoadImage: cannot decode the image ({})", reason);
    return false;
}

bool Texture::Decode(std::span<const std::uint8_t> bytes, std::string& reason) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
        reason = "no image bytes";
        return false;
    }
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kPngSignature, 8) != 0) {
        reason = "not a PNG file";
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        reason = image.message[0] ? image.message : "damaged PNG header";
        png_image_free(&image);
        return false;
    }
    const std::uint64_t budget = std::max<std::uint64_t>(bytes.size() * kMaxInflation, kMinBudget);
    // The limits are tested on the header alone, before the pixel buffer is allocated, so a tiny
    // file that claims a huge size costs no memory.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide ||
        std::uint64_t{image.width} * image.height * 4 > budget) {
        reason = "a PNG of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                 " pixels is larger than " + std::to_string(kMaxSide) + " a side or than its " +
                 std::to_string(bytes.size()) + " bytes can hold";
        png_image_free(&image);
        return false;
    }
    // Read before the next line replaces the file's own format with the requested one; afterwards
    // this flag would be set for every image.
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    std::vector<std::uint8_t> data(static_cast<size_t>(w) * h * 4);
    // A negative stride hands the rows over bottom-up, as our textures keep them.
    if (!png_image_finish_read(&image, nullptr, data.data(), -w * 4, nullptr)) {
        reason = image.message[0] ? image.message : "damaged PNG data";
        png_image_free(&image);
        return false;
    }
    png_image_free(&image);
    m_width = w;
    m_height = h;
    m_format = alpha ? TextureFormat::RGBA32 : TextureFormat::RGB24;
    m_pixels = std::move(data);
    BumpRevision();
    return true;
}

void Texture::ReadPixels(const Rect& source, int destX, int destY) {
    RenderBackend* backend = GetRenderBackend();
    if (!backend) {
        static bool warned = false;
        if (!warned) Log::Warning("Texture::ReadPixels: no renderer is attached; nothing was read");
        warned = true;
        return;
    }
    backend->ReadPixels(RenderTexture::Active(), source, *this, destX, destY);
}

}  // namespace engine
