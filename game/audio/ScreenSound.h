#pragma once
// The sound a screen makes as it comes on (a whoosh as the screens change, the crowd's cheer at the result,
// the fanfare of the unlock panel): played once on the SFX layer each time the screen's object is switched on.
#include "engine/core/Component.h"

#include <string>
#include <string_view>

class ScreenSound : public engine::Component {
public:
    // Resource path of the sound, set in the scene ("sounds/whoosh").
    std::string clip;

    void OnEnable() override;
};

// Plays a short sound on the SFX layer; one warning line for a path with no sound, and nothing is heard.
void PlayEffect(const std::string& clip, std::string_view who);
