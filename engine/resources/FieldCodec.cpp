#include "engine/resources/FieldCodec.h"

#include <charconv>

namespace engine::detail {

bool ParseHexColour(std::string_view text, glm::vec4& out) {
    if (!text.starts_with('#') || (text.size() != 7 && text.size() != 9)) return false;
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (size_t i = 0; 1 + 2 * i < text.size(); ++i) {
        const char* first = text.data() + 1 + 2 * i;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(first, first + 2, value, 16);
        if (error != std::errc() || end != first + 2) return false;
        channels[i] = static_cast<float>(value) / 255.0f;
    }
    out = glm::vec4(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

}  // namespace engine::detail
