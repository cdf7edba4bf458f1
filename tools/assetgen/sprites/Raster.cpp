/*
 * Reads hex colours, blurs coverage masks, composites float pixels and saves the result as a PNG.
 * Colours come in straight; BlendOver multiplies them by alpha as it writes, so Erase and Draw can
 * treat the four channels alike, and ToRgba8 divides alpha out again at the end. WritePng takes
 * those bytes, encodes them in memory through WriteToVector and only then touches the target file.
 * Draw clips to the image, while BlendOver and Erase index straight into the pixels and need
 * coordinates inside it.
 */
#include "tools/assetgen/sprites/Raster.h"

// The PNG writer is compiled here, private to this file, so it never clashes with another copy in a program.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace assetgen {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Callback for stb's PNG writer. `context` is the vector WritePng passes in; bytes are appended,
// so the result is right however many chunks stb delivers.
void WriteToVector(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool ParseColor(std::string_view text, glm::vec4& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Seven characters give three passes and leave alpha at 1; nine give a fourth pass that sets
    // it. "#FF8000" becomes 1, 128/255 (about 0.502), 0, 1.
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int hi = HexDigit(text[1 + i * 2]), lo = HexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) return false;
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    // Written only once every digit has parsed, so a failed call leaves the caller's colour as it
    // was.
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

void BlurMask(Mask& mask, float sigma) {
    if (sigma <= 0.0f) return;
    // The kernel is cut off at three sigma, where little weight is left: sigma 2 gives radius 6
    // and 13 weights.
    const int radius = static_cast<int>(std::ceil(sigma * 3.0f));
    std::vector<float> kernel(static_cast<size_t>(radius) * 2 + 1);
    float sum = 0.0f;
    for (int i = -radius; i <= radius; ++i) {
        const float w = std::exp(-static_cast<float>(i * i) / (2.0f * sigma * sigma));
        kernel[static_cast<size_t>(i + radius)] = w;
        sum += w;
    }
    // The weights must sum to 1, or the blur would dim or brighten the inside of a solid area.
    for (float& w : kernel) w /= sum;

    std::vector<float> line;
    // Rows, then columns; samples beyond the edge are empty.
    auto pass = [&](int count, int length, auto&& at) {
        line.resize(static_cast<size_t>(length));
        for (int c = 0; c < count; ++c) {
            for (int i = 0; i < length; ++i) {
                float acc = 0.0f;
                for (int k = -radius; k <= radius; ++k) {
                    const int j = i + k;
                    if (j >= 0 && j < length) acc += kernel[static_cast<size_t>(k + radius)] * at(c, j);
                }
                // Results wait in `line` because later samples of the same row or column still
                // need the unblurred values.
                line[static_cast<size_t>(i)] = acc;
            }
            for (int i = 0; i < length; ++i) at(c, i) = line[static_cast<size_t>(i)];
        }
    };
    // A Gaussian is separable, so two one-dimensional passes equal the full square kernel at far
    // less cost.
    pass(mask.height, mask.width, [&](int row, int x) -> float& { return mask.At(x, row); });
    pass(mask.width, mask.height, [&](int column, int y) -> float& { return mask.At(column, y); });
}

Image::Image(int width, int height)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * static_cast<size_t>(height)) {}

void Image::BlendOver(int x, int y, const glm::vec4& straight, float coverage) {
    const float a = std::clamp(straight.a * coverage, 0.0f, 1.0f);
    if (a <= 0.0f) return;
    glm::vec4& dst = At(x, y);
    // Only the colour is multiplied by `a`, as what is there is premultiplied already. White at
    // alpha 0.5 with coverage 0.5 adds 0.25 to each channel and keeps 75% of the old pixel.
    dst = glm::vec4(glm::vec3(straight) * a, a) + dst * (1.0f - a);
}

void Image::Erase(int x, int y, float coverage) {
    // Colour shrinks together with alpha, which keeps the pixel premultiplied.
    At(x, y) *= 1.0f - std::clamp(coverage, 0.0f, 1.0f);
}

void Image::Draw(const Image& other, int x0, int y0) {
    for (int y = 0; y < other.Height(); ++y) {
        const int ty = y0 + y;
        if (ty < 0 || ty >= m_height) continue;
        for (int x = 0; x < other.Width(); ++x) {
            const int tx = x0 + x;
            if (tx < 0 || tx >= m_width) continue;
            const glm::vec4& src = other.At(x, y);
            glm::vec4& dst = At(tx, ty);
            dst = src + dst * (1.0f - src.a);
        }
    }
}

std::vector<uint8_t> Image::ToRgba8() const {
    std::vector<uint8_t> out(m_pixels.size() * 4);
    auto quantise = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (size_t i = 0; i < m_pixels.size(); ++i) {
        const glm::vec4& p = m_pixels[i];
        const float a = std::clamp(p.a, 0.0f, 1.0f);
        // Fully transparent pixels keep black so that the files do not carry invisible noise.
        const glm::vec3 rgb = a > 0.0f ? glm::vec3(p) / a : glm::vec3(0.0f);
        out[i * 4 + 0] = quantise(rgb.r);
        out[i * 4 + 1] = quantise(rgb.g);
        out[i * 4 + 2] = quantise(rgb.b);
        out[i * 4 + 3] = quantise(a);
    }
    return out;
}

bool Image::WritePng(const std::filesystem::path& file, std::string& error) const {
    std::error_code ec;
    // A bare file name has no folder to make, and `ec` then stays clear for the test below.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot make folder '" + file.parent_path().string() + "': " + ec.message();
        return false;
    }
    const std::vector<uint8_t> rgba = ToRgba8();
    std::vector<uint8_t> png;
    // Every row filtered against the row above ("up"): for this art the files come out a little smaller than
    // with stb's choice per row, and the game decodes them several times faster than rows left to Paeth.
    stbi_write_force_png_filter = 2;
    if (!stbi_write_png_to_func(WriteToVector, &png, m_width, m_height, 4, rgba.data(), m_width * 4)) {
        error = "cannot encode '" + file.string() + "'";
        return false;
    }
    // Write next to the target and rename, so a reader never sees half a file.
    const std::filesystem::path temp = file.string() + ".tmp";
    if (FILE* f = std::fopen(temp.string().c_str(), "wb")) {
        const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
        // Closing flushes buffered bytes, so a full disk may show up only here; the rename must
        // wait for it.
        const bool closed = std::fclose(f) == 0;
        if (ok && closed) {
            std::filesystem::rename(temp, file, ec);
            if (!ec) return true;
        }
    }
    // Failure to open, write, close or rename ends here. The temporary file is removed, and the
    // outcome of that is ignored.
    std::filesystem::remove(temp, ec);
    error = "cannot write '" + file.string() + "'";
    return false;
}

}  // namespace assetgen
