/*
 * Builds sprites from image files or from parts of a texture, and maps their pixel rect to texture
 * coordinates. LoadFromFile loads the texture first, because its size bounds what the sidecar's
 * border and outline may say, then passes pivot and scale through Create and sets border, outline
 * and name on the result. A bad sidecar member costs only that member; an image that fails to load
 * gives no sprite.
 */
#include "engine/media/Sprite.h"

#include "engine/core/Log.h"
#include "engine/resources/JsonFile.h"
#include "engine/resources/Resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// What a sidecar "name.sprite.json" beside "name.png" may say; each member falls back on its own.
struct SpriteMeta {
    glm::vec4 border{0.0f};
    glm::vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    std::vector<glm::vec2> outline;
};

// Checks the whole array before writing anything, so on false `out` is as it was. Callers pass the
// address of a vector's first component to fill 2 or 4 floats in a row.
bool ReadNumbers(const nlohmann::json& value, float* out, size_t count) {
    if (!value.is_array() || value.size() != count) return false;
    for (size_t i = 0; i < count; ++i)
        if (!value[i].is_number() || !std::isfinite(value[i].get<double>())) return false;
    for (size_t i = 0; i < count; ++i) out[i] = value[i].get<float>();
    return true;
}

// A convex polygon within the width x height image, counter-clockwise, as Sprite::outline takes it.
bool ReadOutline(const nlohmann::json& value, float width, float height, std::vector<glm::vec2>& out) {
    if (!value.is_array() || value.size() < 3 || value.size() > Sprite::kMostOutlineCorners) return false;
    std::vector<glm::vec2> points(value.size());
    for (size_t i = 0; i < value.size(); ++i)
        if (!ReadNumbers(value[i], &points[i].x, 2) || points[i].x < 0 || points[i].x > width || points[i].y < 0 ||
            points[i].y > height)
            return false;
    // Every corner turns left (or goes straight on), and the polygon encloses something.
    float twiceArea = 0.0f;
    // Indices wrap, so the closing edge and its corners are tested too. For the square (0,0),
    // (2,0), (2,2), (0,2) each cross product is 4 and the area terms are 0 + 4 + 4 + 0 = 8, twice
    // the area of 4. In clockwise order the cross products are negative and the outline is
    // refused.
    for (size_t i = 0; i < points.size(); ++i) {
        const glm::vec2 a = points[i], b = points[(i + 1) % points.size()], c = points[(i + 2) % points.size()];
        const glm::vec2 ab = b - a, bc = c - b;
        if (ab.x * bc.y - ab.y * bc.x < 0.0f) return false;
        twiceArea += a.x * b.y - b.x * a.y;
    }
    // Points all on one line pass the turn test with cross products of 0; their zero area is what
    // refuses them.
    if (!(twiceArea > 0.0f)) return false;
    out = std::move(points);
    return true;
}

SpriteMeta ReadSidecar(const std::filesystem::path& image, float width, float height) {
    SpriteMeta meta;
    std::filesystem::path file = image;
    file.replace_extension(".sprite.json");
    std::error_code error;
    // A missing sidecar is normal, so the defaults come back without a message. The error_code
    // overload reports file system failures as false instead of throwing.
    if (!std::filesystem::is_regular_file(file, error)) return meta;
    const std::string label = Resources::DisplayName(file);
    const auto document = ReadJsonFile(file, label);
    if (!document) return meta;
    if (!document->is_object()) {
        Log::Error(
            "{}: expected an object with \"border\", \"pivot\", \"pixelsPerUnit\" and \"outline\"; defaults used",
            label);
        return meta;
    }
    for (const auto& item : document->items()) {
        const std::string& key = item.key();
        const nlohmann::json& value = item.value();
        // JSON has no comments, so keys starting with "//" are let through as notes instead of
        // being reported as unknown.
        if (key.starts_with("//")) continue;
        if (key == "border") {
            glm::vec4 border;
            // Left, bottom, right, top in pixels; opposite borders together fit the image.
            if (!ReadNumbers(value, &border.x, 4) || border.x < 0 || border.y < 0 || border.z < 0 || border.w < 0 ||
                border.x + border.z > width || border.y + border.w > height)
                Log::Error(
                    "{}: /border: expected [left, bottom, right, top] pixels within the {}x{} image, got {}; "
                    "no border",
                    label, width, height, JsonExcerpt(value));
            else
                meta.border = border;
        } else if (key == "pivot") {
            glm::vec2 pivot;
            if (!ReadNumbers(value, &pivot.x, 2))
                Log::Error("{}: /pivot: expected [x, y] (0..1 in the image), got {}; centred", label,
                           JsonExcerpt(value));
            else
                meta.pivot = pivot;
        } else if (key == "pixelsPerUnit") {
            if (!value.is_number() || !(value.get<double>() > 0) || !std::isfinite(value.get<double>()))
                Log::Error("{}: /pixelsPerUnit: expected a number above 0, got {}; 100 used", label,
                           JsonExcerpt(value));
            else
                meta.pixelsPerUnit = value.get<float>();
        } else if (key == "outline") {
            // ReadOutline assigns its output only on success, so after an error the outline is
            // still empty, which means the whole rect.
            if (!ReadOutline(value, width, height, meta.outline))
                Log::Error(
                    "{}: /outline: expected 3 to {} [x, y] corners within the {}x{} image, convex and "
                    "counter-clockwise, got {}; the whole image drawn",
                    label, Sprite::kMostOutlineCorners, width, height, JsonExcerpt(value));
        } else {
            Log::Error("{}: /{}: unknown key; expected \"border\", \"pivot\", \"pixelsPerUnit\" or \"outline\"", label,
                       key);
        }
    }
    return meta;
}

}  // namespace

std::shared_ptr<Sprite> Sprite::LoadFromFile(const std::filesystem::path& file) {
    std::shared_ptr<Texture> texture = Texture::LoadFromFile(file);
    if (!texture) return nullptr;
    const Rect whole{0.0f, 0.0f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    const SpriteMeta meta = ReadSidecar(file, whole.width, whole.height);
    // The texture's own full rect is passed, so Create has nothing to clip here.
    auto sprite = Create(std::move(texture), whole, meta.pivot, meta.pixelsPerUnit);
    sprite->border = meta.border;
    sprite->outline = meta.outline;
    // Replaces the name Create copied from the texture with the file's name without its extension.
    sprite->name = file.stem().string();
    return sprite;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<const Texture> texture, const Rect& rect, const glm::vec2& pivot,
                                       float pixelsPerUnit) {
    auto sprite = std::shared_ptr<Sprite>(new Sprite());
    Rect clipped = rect;
    if (texture) {
        const float w = static_cast<float>(texture->Width());
        const float h = static_cast<float>(texture->Height());
        const float x0 = std::clamp(rect.x, 0.0f, w), y0 = std::clamp(rect.y, 0.0f, h);
        // The far edges are clamped from x0 and y0 upwards, so width and height can't go negative.
        // In a texture 100 pixels wide, a rect from 80 to 130 becomes 80 to 100, width 20; one
        // from 120 to 150 becomes 100 to 100, width 0.
        const float x1 = std::clamp(rect.xMax(), x0, w), y1 = std::clamp(rect.yMax(), y0, h);
        clipped = Rect{x0, y0, x1 - x0, y1 - y0};
        if (clipped != rect)
            Log::Error("sprite rect ({}, {}, {}, {}) lies outside texture '{}' ({}x{}); clipped", rect.x, rect.y,
                       rect.width, rect.height, texture->name, texture->Width(), texture->Height());
        sprite->name = texture->name;
    }
    // Moved only now, since the size, the message and the name above still read `texture`. When it
    // is null the rect is kept unclipped.
    sprite->m_texture = std::move(texture);
    sprite->m_rect = clipped;
    sprite->m_pivot = pivot;
    // Zero, negative and NaN all fail the test and take 100, so the stored scale is above 0.
    sprite->m_pixelsPerUnit = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
    return sprite;
}

glm::vec4 Sprite::UV() const {
    // Without a texture or with an empty one there is no size to divide by, so the full 0..1 range
    // is returned.
    if (!m_texture || m_texture->Width() == 0 || m_texture->Height() == 0) return {0.0f, 0.0f, 1.0f, 1.0f};
    const float w = static_cast<float>(m_texture->Width());
    const float h = static_cast<float>(m_texture->Height());
    // A rect at (64, 0) of 64x32 pixels in a 128x64 texture gives (0.5, 0, 1, 0.5).
    return {m_rect.x / w, m_rect.y / h, m_rect.xMax() / w, m_rect.yMax() / h};
}

}  // namespace engine
