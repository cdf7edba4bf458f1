/*
 * Turns scene JSON into audio source settings. Registration ties each field name in the file to a
 * member of AudioSource, and the output group goes through the codec here, which loads the mixer
 * asset and looks the group up in it. On failure the codec reports through the reader, returns
 * false and leaves the target as it was.
 */
#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioSource.h"
#include "engine/resources/ComponentFields.h"

namespace engine {

bool FieldCodec<std::shared_ptr<const AudioMixerGroup>>::Read(const nlohmann::json& value,
                                                              std::shared_ptr<const AudioMixerGroup>& out,
                                                              SceneReader& reader) {
    if (value.is_null()) {
        out = nullptr;
        return true;
    }
    if (!value.is_object() || !value.contains("group") || !value["group"].is_string()) {
        reader.Error("expected {{\"mixer\": \"path\", \"group\": \"Master/...\"}} or null");
        return false;
    }
    // Used when "mixer" is left out, so {"group": "SFX"} alone looks in the asset "AudioMixer".
    std::string mixerPath = "AudioMixer";
    if (value.contains("mixer") && !reader.ReadAssetPath(value["mixer"], mixerPath)) return false;
    const std::string group = value["group"];
    const auto mixer = Resources::Load<AudioMixer>(mixerPath);
    if (!mixer) {
        reader.Error("no audio mixer '{}'", mixerPath);
        return false;
    }
    const auto groups = mixer->FindMatchingGroups(group);
    if (groups.empty()) {
        reader.Error("audio mixer '{}' has no group matching '{}'", mixerPath, group);
        return false;
    }
    // Several groups can match; file order decides, so "Master" gives the root and not a group
    // below it.
    out = groups.front();
    return true;
}

void RegisterAudioComponents() {
    ComponentFields<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("volume", &AudioSource::volume)
        .Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup)
        .Field("playOnAwake", &AudioSource::playOnAwake);
}

}  // namespace engine
