#include "engine/render/CanvasPass.h"

namespace engine {

void CanvasPass::Render(Engine&, glm::vec2) {}

}  // namespace engine
