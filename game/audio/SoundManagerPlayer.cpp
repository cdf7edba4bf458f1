/*
 * Plays clips from a pool of records per layer. PlaySound takes an idle record from
 * FindFreeAudioSource, or a new one routed by GetAudioGroup, then loads the clip and starts it.
 * The stop and query methods walk those same records. The mixer has to be loaded before the first
 * sound, because a record's routing is set only when the record is made.
 */
#include "game/audio/SoundManagerPlayer.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

#include <fmt/format.h>

void SoundManagerPlayer::OnCreate() {
    // Indexing the map creates an empty layer for each type.
    for (SoundType type : {SoundType::BGM, SoundType::SFX}) _layers[type];
    if (!masterMixer) masterMixer = engine::Resources::Load<engine::AudioMixer>("AudioMixer");
    if (!masterMixer) engine::Log::Error("SoundManagerPlayer: no audio mixer 'AudioMixer'; sounds play unrouted");
}

const SoundManagerPlayer::Layer& SoundManagerPlayer::LayerOf(SoundType layer) const {
    // A const lookup cannot insert, so an absent layer reads as this shared empty one.
    static const Layer none;
    const auto it = _layers.find(layer);
    return it == _layers.end() ? none : it->second;
}

SoundManagerClip* SoundManagerPlayer::FindFreeAudioSource(SoundType layer, const std::string& clipName) {
    Layer& records = _layers[layer];
    engine::Ref<engine::AudioSource> busySameClip;
    for (const auto& record : records) {
        engine::AudioSource* source = record->_audiSource.get();
        if (!source) continue;  // its source was destroyed from outside: the record can play nothing
        // A free record ends the search at once, so sharing a busy source is only the fallback. A
        // paused source is not playing either, hence the second test.
        if (!source->IsPlaying() && !record->_isPaused) return record.get();
        // Only a playing source is shared: a sound put on a paused one would wait, silent, for its resume.
        if (record->_audioClipPath == clipName && source->IsPlaying()) busySameClip = record->_audiSource;
    }

    auto record = std::make_unique<SoundManagerClip>();
    // Three overlapping plays of one clip, with no record free, end as three records on one
    // source.
    engine::AudioSource* source = busySameClip.get();
    if (!source) source = &Owner().AddComponent<engine::AudioSource>();
    source->outputAudioMixerGroup = GetAudioGroup(layer);
    source->playOnAwake = false;
    record->_audiSource = engine::Ref<engine::AudioSource>(source);
    record->_audioClipPath.clear();
    records.push_back(std::move(record));
    // Records are held by pointer, so this address survives later growth of the vector.
    return records.back().get();
}

SoundManagerClip* SoundManagerPlayer::PlaySound(const std::string& clipName, SoundType layer, bool isLooping) {
    SoundManagerClip* record = FindFreeAudioSource(layer, clipName);
    record->_audioClipPath = clipName;
    record->LoadSoundClip();
    engine::AudioSource& source = *record->_audiSource;
    // A reused source may still carry the loop flag of its last sound.
    source.loop = isLooping;
    if (isLooping)
        source.Play();
    else
        source.PlayOneShot(source.clip);
    return record;
}

void SoundManagerPlayer::StopAllSoundsOnLayer(SoundType layer) {
    // Stopped records stay in the layer and, unless paused, can be handed out again.
    for (const auto& record : LayerOf(layer))
        if (engine::AudioSource* source = record->_audiSource.get()) source->Stop();
}

bool SoundManagerPlayer::IsPlaying(const std::string& clipName, SoundType layer) const {
    for (const auto& record : LayerOf(layer)) {
        const engine::AudioSource* source = record->_audiSource.get();
        // The path stays on a record after its sound ends, so the source must be playing too.
        if (source && source->clip && record->_audioClipPath == clipName && source->IsPlaying()) return true;
    }
    return false;
}

void SoundManagerPlayer::StopSFX(const std::string& clipName) {
    for (const auto& record : LayerOf(SoundType::SFX)) {
        engine::AudioSource* source = record->_audiSource.get();
        if (source && source->clip && record->_audioClipPath == clipName && source->IsPlaying()) source->Stop();
    }
}

void SoundManagerPlayer::StopLoopSFX() {
    for (const auto& record : LayerOf(SoundType::SFX)) {
        engine::AudioSource* source = record->_audiSource.get();
        // Goes by the loop flag, whatever the path.
        if (source && source->loop) source->Stop();
    }
}

float SoundManagerPlayer::GetClipLength(const std::string& clipName, SoundType layer) const {
    float length = 0.0f;
    for (const auto& record : LayerOf(layer)) {
        const engine::AudioSource* source = record->_audiSource.get();
        // The last match decides: a later one without a clip turns an earlier 1.5 into 0.
        if (source && record->_audioClipPath == clipName) length = source->clip ? source->clip->Length() : 0.0f;
    }
    return length;
}

void SoundManagerPlayer::SetLayerVolume(SoundType layer, float pVolume) {
    // Without a mixer the volume is dropped, not kept for later.
    if (masterMixer) masterMixer->SetFloat(fmt::format("{}_Volume", SoundTypeName(layer)), pVolume);
}

std::shared_ptr<const engine::AudioMixerGroup> SoundManagerPlayer::GetAudioGroup(SoundType layer) const {
    const std::string_view path = layer == SoundType::BGM ? "BGM" : "SFX";
    // A null group leaves the new source unrouted.
    if (!masterMixer) return nullptr;
    const auto groups = masterMixer->FindMatchingGroups(path);
    if (groups.empty()) {
        engine::Log::Error("SoundManagerPlayer: audio mixer '{}' has no group '{}'; the layer plays unrouted",
                           masterMixer->Name(), path);
        return nullptr;
    }
    engine::Log::Info("SetAudioGroup to: {}", groups.front()->Name());
    return groups.front();
}
