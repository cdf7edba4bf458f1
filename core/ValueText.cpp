/*
 * Turns one setting value into text, with the overload picked by the value's type. Numbers go
 * through fmt's default format, and the two overloads whose value may be absent test it before
 * reading it. The sprite overload reads a member, so the full Sprite type is included here while
 * the header only declares it.
 */
#include "core/ValueText.h"

#include "engine/media/Sprite.h"

#include <fmt/format.h>

namespace core {

std::string ValueText(bool value) {
    return value ? "true" : "false";
}

std::string ValueText(std::int32_t value) {
    return fmt::format("{}", value);
}

std::string ValueText(float value) {
    return fmt::format("{}", value);
}

std::string ValueText(const std::optional<std::string>& value) {
    return value ? *value : "null";
}

std::string ValueText(const glm::vec2& value) {
    return fmt::format("({}, {})", value.x, value.y);
}

std::string ValueText(const glm::vec3& value) {
    return fmt::format("({}, {}, {})", value.x, value.y, value.z);
}

std::string ValueText(const glm::vec4& value) {
    return fmt::format("RGBA({}, {}, {}, {})", value.r, value.g, value.b, value.a);
}

std::string ValueText(const engine::Rect& value) {
    return fmt::format("(x:{}, y:{}, width:{}, height:{})", value.x, value.y, value.width, value.height);
}

std::string ValueText(engine::LayerMask value) {
    // Prints the mask's raw number, not the layers it contains.
    return fmt::format("{}", value.value);
}

std::string ValueText(const std::shared_ptr<const engine::Sprite>& value) {
    return value ? value->name : "null";
}

}  // namespace core
