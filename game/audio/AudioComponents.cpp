/*
 * Binds the name "clip" in scene data to the music component's path.
 */
#include "game/audio/AudioComponents.h"

#include "engine/resources/ComponentFields.h"
#include "game/audio/ScreenMusic.h"

void RegisterAudioGameComponents() {
    engine::ComponentFields<ScreenMusic>("ScreenMusic").Field("clip", &ScreenMusic::clip);
}
