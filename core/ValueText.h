#pragma once
// How the settings holders (optional values, ranges) write their values in ToString(): numbers as the shortest
// text that reads back the same, vectors as "(x, y)", colours as "RGBA(r, g, b, a)", a missing string or sprite
// as "null".
#include "engine/core/Geometry.h"
#include "engine/physics/LayerMask.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Sprite;
}

namespace core {

[[nodiscard]] std::string ValueText(bool value);
[[nodiscard]] std::string ValueText(std::int32_t value);
[[nodiscard]] std::string ValueText(float value);
[[nodiscard]] std::string ValueText(const std::optional<std::string>& value);
[[nodiscard]] std::string ValueText(const glm::vec2& value);
[[nodiscard]] std::string ValueText(const glm::vec3& value);
// Four floats are always a colour here.
[[nodiscard]] std::string ValueText(const glm::vec4& value);
[[nodiscard]] std::string ValueText(const engine::Rect& value);
[[nodiscard]] std::string ValueText(engine::LayerMask value);
// The sprite's name.
[[nodiscard]] std::string ValueText(const std::shared_ptr<const engine::Sprite>& value);

}  // namespace core
