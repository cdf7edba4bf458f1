#pragma once
// Registers AudioSource and its fields for scene and template files. Safe to call twice.
//
// A source's output group is written {"mixer": "AudioMixer", "group": "SFX"}: the first group of that mixer
// asset matching the path (as AudioMixer::FindMatchingGroups), or null.
#include "engine/audio/AudioMixer.h"
#include "engine/resources/FieldCodec.h"

namespace engine {

template <>
struct FieldCodec<std::shared_ptr<const AudioMixerGroup>> {
    static bool Read(const nlohmann::json& value, std::shared_ptr<const AudioMixerGroup>& out, SceneReader& reader);
};

void RegisterAudioComponents();

}  // namespace engine
