#pragma once
// The music loop of a screen: when the screen's object comes on, its loop plays on the BGM layer in place of
// whatever loop played before; a screen that asks for the loop already playing lets it run on unbroken.
#include "engine/core/Component.h"

#include <string>

class ScreenMusic : public engine::Component {
public:
    // Resource path of the loop, set in the scene ("music/lounge").
    std::string clip;

    void OnEnable() override;
};
