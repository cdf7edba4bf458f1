#pragma once
// How a mesh's surface looks: a base colour (times the texture and the mesh's vertex colours, when it has
// them), lit by the scene's directional lights unless unlit.
#include "engine/media/Texture.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace engine {

class Material {
public:
    std::string name;
    glm::vec4 baseColor{1.0f};
    std::shared_ptr<const Texture> baseColorTexture;
    bool unlit = false;
    // Alpha-blended, drawn after the opaque meshes, back to front.
    bool transparent = false;
    // Pixels whose alpha is below the cutoff are dropped; 0 keeps every pixel.
    float alphaCutoff = 0.0f;
    bool doubleSided = false;
};

}  // namespace engine
