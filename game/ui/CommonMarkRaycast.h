#pragma once
// An invisible touch target or blocker: it draws nothing and still takes pointer hits over its rect.
#include "engine/ui/Graphic.h"

class CommonMarkRaycast : public engine::Graphic {
public:
    void OnPopulateMesh(engine::UiMesh& mesh) override { mesh.Clear(); }
};
