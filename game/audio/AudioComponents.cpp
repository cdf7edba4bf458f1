/*
 * Registers ScreenMusic and ScreenSound under their type names, each exposing its clip path as the
 * field "clip".
 */
#include "game/audio/AudioComponents.h"

#include "engine/resources/ComponentFields.h"
#include "game/audio/ScreenMusic.h"
#include "game/audio/ScreenSound.h"

void RegisterAudioGameComponents() {
    engine::ComponentFields<ScreenMusic>("ScreenMusic").Field("clip", &ScreenMusic::clip);
    engine::ComponentFields<ScreenSound>("ScreenSound").Field("clip", &ScreenSound::clip);
}
