#pragma once
// Puts a 3D renderer or particle emitter (a coin burst over the stage, a glow behind a prize) into a sorting
// layer and an order within it, each time the component is enabled. Without a renderer set in the scene it
// takes the one on its own object.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/media/Drawable.h"

#include <string>

class SetSortingLayer : public engine::Component {
public:
    engine::Ref<engine::Drawable> MyRenderer;
    // A layer of the project's sorting layer list.
    std::string MySortingLayer;
    int MySortingOrderInLayer = 0;

    void OnEnable() override;
    void SetLayer();
};
