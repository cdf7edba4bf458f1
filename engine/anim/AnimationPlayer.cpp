/*
 * Plays named clip states by keeping a time for each and posing the node hierarchy from it. While
 * enabled, the player sits in the AnimationSystem's list, whose tick calls Advance: times move
 * first, then Sample poses, then finished one-shot states are switched off. The default clip gets
 * its state lazily, inside GetState, and Play goes through that same lookup. States live by value
 * in one vector, so a pointer from GetState may dangle once another state is added.
 */
#include "engine/anim/AnimationPlayer.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Engine.h"
#include "engine/media/MediaSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Matches by clip, not by name, so assigning another default clip gives it a state on the next
// lookup.
void AnimationPlayer::EnsureDefaultState() {
    if (!clip) return;
    for (const auto& s : m_states)
        if (s.clip == clip) return;
    AddClip(clip);
}

void AnimationPlayer::AddClip(std::shared_ptr<const AnimationClip> newClip, std::string name) {
    if (!newClip) return;
    if (name.empty()) name = newClip->name;
    AnimationPlayerState state;
    state.name = name;
    state.clip = std::move(newClip);
    // The wrap mode is copied here; changing the player's wrapMode later leaves existing states as
    // they are.
    state.wrapMode = wrapMode;
    for (auto& s : m_states) {
        if (s.name == name) {
            // Replacing also resets: the state is stopped, at time 0 and speed 1.
            s = std::move(state);
            return;
        }
    }
    m_states.push_back(std::move(state));
}

AnimationPlayerState* AnimationPlayer::GetState(std::string_view name) {
    EnsureDefaultState();
    for (auto& s : m_states) {
        if (name.empty() ? (clip && s.clip == clip) : s.name == name) return &s;
    }
    return nullptr;
}

bool AnimationPlayer::Play(std::string_view name) {
    AnimationPlayerState* state = GetState(name);
    if (!state) return false;
    for (auto& s : m_states)
        if (&s != state) s.enabled = false;
    if (!state->enabled) {
        state->enabled = true;
        state->time = 0.0f;
    }
    return true;
}

void AnimationPlayer::Stop() {
    for (auto& s : m_states) {
        s.enabled = false;
        s.time = 0.0f;
    }
}

void AnimationPlayer::Stop(std::string_view name) {
    for (auto& s : m_states) {
        if (s.name != name) continue;
        s.enabled = false;
        s.time = 0.0f;
    }
}

bool AnimationPlayer::IsPlaying() const {
    return std::any_of(m_states.begin(), m_states.end(), [](const AnimationPlayerState& s) { return s.enabled; });
}

bool AnimationPlayer::IsPlaying(std::string_view name) const {
    return std::any_of(m_states.begin(), m_states.end(),
                       [name](const AnimationPlayerState& s) { return s.enabled && s.name == name; });
}

void AnimationPlayer::SampleClip(const AnimationClip& sampled, float time) {
    sampled.Sample(GetNode(), time);
}

void AnimationPlayer::Sample() {
    for (const auto& s : m_states) {
        if (!s.enabled || !s.clip) continue;
        const float length = s.Length();
        // A looping state's time keeps growing and is wrapped only for sampling: with a length of
        // 2 s, time 5 samples at 1. Zero length bypasses fmod, which would give NaN.
        const float t = s.wrapMode == AnimationWrapMode::Loop && length > 0.0f ? std::fmod(s.time, length) : s.time;
        SampleClip(*s.clip, t);
    }
}

void AnimationPlayer::Advance(float dt) {
    bool any = false;
    for (auto& s : m_states) {
        if (!s.enabled) continue;
        s.time = std::max(0.0f, s.time + dt * s.speed);
        any = true;
    }
    if (!any) return;
    Sample();
    // Clips played once end after their last pose.
    for (auto& s : m_states)
        if (s.enabled && s.wrapMode == AnimationWrapMode::Once && s.time >= s.Length()) {
            s.enabled = false;
            s.time = 0.0f;
        }
}

void AnimationPlayer::OnEnable() {
    MediaSystem::Add(Engine::Current().GetSubsystem<AnimationSystem>().players, this);
    if (playAutomatically && clip) Play();
}

void AnimationPlayer::OnDisable() {
    if (auto* system = Engine::Current().FindSubsystem<AnimationSystem>()) MediaSystem::Remove(system->players, this);
}

}  // namespace engine
