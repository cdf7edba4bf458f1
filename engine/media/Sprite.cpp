#include "engine/media/Sprite.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

std::shared_ptr<Sprite> Sprite::LoadFromFile(const std::filesystem::path& file) {
    std::shared_ptr<Texture> texture = Texture::LoadFromFile(file);
    if (!texture) return nullptr;
    const Rect whole{0.0f, 0.0f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    auto sprite = Create(std::move(texture), whole);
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
        const float x1 = std::clamp(rect.xMax(), x0, w), y1 = std::clamp(rect.yMax(), y0, h);
        clipped = Rect{x0, y0, x1 - x0, y1 - y0};
        if (clipped != rect)
            Log::Error("sprite rect ({}, {}, {}, {}) lies outside texture '{}' ({}x{}); clipped", rect.x, rect.y,
                       rect.width, rect.height, texture->name, texture->Width(), texture->Height());
        sprite->name = texture->name;
    }
    sprite->m_texture = std::move(texture);
    sprite->m_rect = clipped;
    sprite->m_pivot = pivot;
    sprite->m_pixelsPerUnit = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
    return sprite;
}

glm::vec4 Sprite::UV() const {
    if (!m_texture || m_texture->Width() == 0 || m_texture->Height() == 0) return {0.0f, 0.0f, 1.0f, 1.0f};
    const float w = static_cast<float>(m_texture->Width());
    const float h = static_cast<float>(m_texture->Height());
    return {m_rect.x / w, m_rect.y / h, m_rect.xMax() / w, m_rect.yMax() / h};
}

}  // namespace engine
