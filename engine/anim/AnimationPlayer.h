#pragma once
// The legacy clip player: named clip states played one at a time, or sampled at a chosen instant.
//
// Playing states advance in the animation phase by Time::deltaTime * speed and pose the object's hierarchy.
#include "engine/core/Component.h"
#include "engine/media/AnimationClip.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimationWrapMode { Once, Loop, ClampForever };

struct AnimationPlayerState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    float time = 0.0f;  // seconds
    float speed = 1.0f;
    bool enabled = false;  // playing (advanced and sampled)
    AnimationWrapMode wrapMode = AnimationWrapMode::Once;

    [[nodiscard]] float Length() const { return clip ? clip->Length() : 0.0f; }
    [[nodiscard]] float NormalizedTime() const { return Length() > 0.0f ? time / Length() : 0.0f; }
    void SetNormalizedTime(float normalized) { time = normalized * Length(); }
};

class AnimationPlayer : public Component {
public:
    // The default clip (played by Play() without a name and on enable when playAutomatically).
    std::shared_ptr<const AnimationClip> clip;
    bool playAutomatically = true;
    AnimationWrapMode wrapMode = AnimationWrapMode::Once;

    // Adds a state for the clip under `name` (the clip's own name when empty); replaces a state of that name.
    void AddClip(std::shared_ptr<const AnimationClip> clip, std::string name = {});
    // The state of that name; empty: the default clip's. nullptr when there is none.
    [[nodiscard]] AnimationPlayerState* GetState(std::string_view name = {});
    [[nodiscard]] const std::vector<AnimationPlayerState>& States() const { return m_states; }

    // Stops the others and plays this state from its start (already playing: it goes on). False when missing.
    bool Play(std::string_view name = {});
    void Stop();
    void Stop(std::string_view name);
    [[nodiscard]] bool IsPlaying() const;
    [[nodiscard]] bool IsPlaying(std::string_view name) const;

    // Poses the hierarchy with every enabled state at its time, now.
    void Sample();
    // Poses the hierarchy with one clip at `time` seconds, now (no state changes).
    void SampleClip(const AnimationClip& clip, float time);

    // Advances the playing states by dt seconds and poses the hierarchy.
    void Advance(float dt);

    void OnEnable() override;
    void OnDisable() override;

private:
    void EnsureDefaultState();
    std::vector<AnimationPlayerState> m_states;
};

}  // namespace engine
