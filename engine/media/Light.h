#pragma once
// A directional light; it shines along its node's +Z. The ambient colour lights everything a little.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

enum class LightType { Directional };

class Light : public Component {
public:
    LightType type = LightType::Directional;
    glm::vec4 color{1.0f};
    float intensity = 1.0f;

    // The scene's ambient light, added to every lit surface.
    static inline glm::vec4 ambientColor{0.2f, 0.2f, 0.2f, 1.0f};

    // World direction the light travels in.
    [[nodiscard]] glm::vec3 Direction() const;

    // Every active, enabled light, in the order they were enabled.
    [[nodiscard]] static std::vector<Light*> ActiveLights();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
