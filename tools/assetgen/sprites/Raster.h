#pragma once
// The pixels the sprite tool paints into: premultiplied RGBA in floats, rows from the top, and the few
// operations every drawing needs (composite a coverage mask, blur a mask, write a PNG).
#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

// "#RRGGBB" or "#RRGGBBAA" as straight (not premultiplied) 0..1 RGBA. False when the text is not a colour.
bool ParseColor(std::string_view text, glm::vec4& out);

// One channel of coverage (0..1) per pixel, rows from the top.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<float> values;

    Mask(int w, int h) : width(w), height(h), values(static_cast<size_t>(w) * static_cast<size_t>(h), 0.0f) {}
    [[nodiscard]] float& At(int x, int y) { return values[static_cast<size_t>(y) * width + x]; }
    [[nodiscard]] float At(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }
};

// A Gaussian blur of standard deviation `sigma` pixels, in place; edges read as empty.
void BlurMask(Mask& mask, float sigma);

class Image {
public:
    Image(int width, int height);

    [[nodiscard]] int Width() const { return m_width; }
    [[nodiscard]] int Height() const { return m_height; }
    // Premultiplied RGBA.
    [[nodiscard]] glm::vec4& At(int x, int y) { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    [[nodiscard]] const glm::vec4& At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }

    // Source-over with a straight colour scaled by the coverage.
    void BlendOver(int x, int y, const glm::vec4& straight, float coverage);
    // Destination-out: takes `coverage` of what is there away.
    void Erase(int x, int y, float coverage);
    // Copies `other` over this image with its top-left at (x, y), source-over.
    void Draw(const Image& other, int x, int y);

    // 8-bit straight RGBA, rows from the top, as PNG files store them.
    [[nodiscard]] std::vector<uint8_t> ToRgba8() const;
    // False (and the reason in `error`) when the file cannot be written.
    bool WritePng(const std::filesystem::path& file, std::string& error) const;

private:
    int m_width;
    int m_height;
    std::vector<glm::vec4> m_pixels;
};

}  // namespace assetgen
