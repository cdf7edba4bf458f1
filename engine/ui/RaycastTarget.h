#pragma once
// A graphic that draws nothing and still takes pointer hits over its rect: an invisible touch target or blocker.
#include "engine/ui/Graphic.h"

namespace engine {

class RaycastTarget : public Graphic {
public:
    void OnPopulateMesh(UiMesh& mesh) override { mesh.Clear(); }
};

}  // namespace engine
