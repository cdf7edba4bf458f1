#pragma once
// A CPU-side image the renderer mirrors on the GPU.
//
// Pixels are stored as 8-bit RGBA, 4 bytes per pixel, rows from the BOTTOM of the image up (pixel (0, 0) is the
// bottom-left corner, like GL's texture upload and read-back), whatever the format: the format says which
// channels mean something (RGB24 keeps alpha at 255). Textures have no mipmaps. Change pixels, then Apply() so
// the renderer uploads them again (Revision() bumps).
#include "engine/media/Geometry.h"
#include "engine/media/GpuResource.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TextureFormat { RGB24, RGBA32, ARGB32 };
enum class TextureWrapMode { Repeat, Clamp, Mirror };
enum class FilterMode { Point, Bilinear };

class Texture : public GpuResource {
public:
    static constexpr std::array<std::string_view, 1> kExtensions{".png"};
    // A PNG file as an RGBA32 texture (RGB24 when the file has no alpha), clamped and bilinear.
    static std::shared_ptr<Texture> LoadFromFile(const std::filesystem::path& file);

    Texture() = default;
    // Transparent black pixels. Sizes below 1 become 1 (with one error line).
    Texture(int width, int height, TextureFormat format = TextureFormat::RGBA32);
    Texture(const Texture&) = default;
    Texture& operator=(const Texture&) = default;

    [[nodiscard]] int Width() const { return m_width; }
    [[nodiscard]] int Height() const { return m_height; }
    [[nodiscard]] TextureFormat Format() const { return m_format; }
    [[nodiscard]] static constexpr bool HasMipMaps() { return false; }
    [[nodiscard]] TextureWrapMode WrapMode() const { return m_wrapMode; }
    void SetWrapMode(TextureWrapMode mode);
    [[nodiscard]] FilterMode Filter() const { return m_filterMode; }
    void SetFilter(FilterMode mode);

    // New size and format; the pixels become transparent black. Sizes below 1 are refused (false).
    bool Reinitialize(int width, int height, TextureFormat format);

    // A pixel; coordinates outside the texture follow the wrap mode. Colours are 0..1 per channel.
    [[nodiscard]] glm::vec4 GetPixel(int x, int y) const;
    // Outside the texture: ignored. RGB24 stores alpha 1.
    void SetPixel(int x, int y, const glm::vec4& color);
    // Sampled at normalised coordinates (0..1 across the texture, texel centres at (i + 0.5) / size),
    // blending the four nearest texels; the wrap mode decides the neighbours at the edges.
    [[nodiscard]] glm::vec4 GetPixelBilinear(float u, float v) const;
    // Every pixel, row by row from the bottom-left.
    [[nodiscard]] std::vector<glm::vec4> GetPixels() const;
    // Needs Width() * Height() colours (else an error line and nothing changes).
    bool SetPixels(std::span<const glm::vec4> colors);

    // The raw RGBA bytes (see the top of this file). The render backend writes read-backs here.
    [[nodiscard]] const std::vector<std::uint8_t>& RawData() const { return m_pixels; }
    [[nodiscard]] std::vector<std::uint8_t>& RawData() { return m_pixels; }

    // The CPU pixels changed: the renderer uploads them again.
    void Apply() { BumpRevision(); }
    // Only the pixels of one rect changed: a GPU copy that is at most a few such changes old uploads just them.
    // The rect is clamped to the texture; an empty one changes nothing.
    void ApplyRegion(int x, int y, int width, int height);
    struct PixelRect {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const PixelRect&) const = default;
    };
    // The bounds of what changed after `revision`, when every change since was an ApplyRegion() still
    // remembered (the last 64); nullopt when the whole texture must be uploaded again.
    [[nodiscard]] std::optional<PixelRect> ChangedSince(unsigned revision) const;

    // PNG file bytes (RGB for RGB24, else RGBA); empty on failure.
    [[nodiscard]] std::vector<std::uint8_t> EncodeToPNG() const;
    // Decodes PNG bytes into this texture (size and format follow the image; applied at once).
    // False with one error line when the bytes are not an image; the texture is then left as it was.
    bool LoadImage(std::span<const std::uint8_t> bytes);
    // LoadImage without the log line: false and the reason, for callers that report a bad file their own way.
    bool Decode(std::span<const std::uint8_t> bytes, std::string& reason);

    // Copies `source` (pixels of the active render texture, or of the screen when none is active) into this
    // texture at (destX, destY), through the render backend. Apply() afterwards to upload. Without a backend
    // nothing is read (one warning per process).
    void ReadPixels(const Rect& source, int destX, int destY);

    std::string name;

private:
    [[nodiscard]] int WrapCoord(int value, int size) const;
    int m_width = 0;
    int m_height = 0;
    TextureFormat m_format = TextureFormat::RGBA32;
    TextureWrapMode m_wrapMode = TextureWrapMode::Repeat;
    FilterMode m_filterMode = FilterMode::Bilinear;
    std::vector<std::uint8_t> m_pixels;
    struct RegionChange {
        unsigned revision = 0;
        PixelRect rect;
    };
    // Consecutive revisions, oldest first. A copy starts with none: the revisions are this texture's own.
    struct RegionLog : std::vector<RegionChange> {
        RegionLog() = default;
        RegionLog(const RegionLog&) : std::vector<RegionChange>() {}
        RegionLog& operator=(const RegionLog&) {
            clear();
            return *this;
        }
    };
    RegionLog m_regions;
};

}  // namespace engine
