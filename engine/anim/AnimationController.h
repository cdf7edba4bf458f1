#pragma once
// Plays an animation controller asset on its object's hierarchy: a state machine of clips driven by triggers,
// bool, int and float parameters and exit times, with cross-fades between states.
//
// Every frame (the animation phase, with Time::deltaTime * Speed()): unless a cross-fade is running, the first
// transition whose trigger, conditions and exit time all hold is taken (any-state transitions first, then the
// current state's, in file order; at most one per frame) and consumes its trigger. Triggers set meanwhile stay
// set. Clocks advance by dt * state speed; a non-looping clip that ends moves on to its "next" state. The pose is
// sampled (during a cross-fade, both states' poses blended by the elapsed share of the fade), then the IK pass
// runs: components of this object implementing IkListener get OnAnimatorIk(*this, 0) and set goals, which are
// then solved (hands and feet as two-bone limbs on the humanoid bone map, the head turned toward the look-at
// point). Goal weights start at zero every frame. Skin matrices of the skinned renderers below are refreshed.
// Only layer 0 exists.
#include "engine/anim/AnimationControllerAsset.h"
#include "engine/anim/Humanoid.h"
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AnimationController;

// Implemented by components that steer the IK pass of the controller on their object.
class IkListener {
public:
    virtual ~IkListener() = default;
    virtual void OnAnimatorIk(AnimationController& controller, int layer) = 0;
};

class AnimationController : public Component {
public:
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    AnimationController() = default;
    // A copy starts from the default state with no triggers set and every parameter at its default.
    AnimationController(const AnimationController& other);

    std::shared_ptr<const AnimationControllerAsset> controller;
    // Run the IK pass (OnAnimatorIk and the goals) after sampling.
    bool ikPass = true;

    // Triggers: set ones wait until a transition consumes them. Unknown names log a warning.
    void SetTrigger(std::string_view trigger);
    void ResetTrigger(std::string_view trigger);
    [[nodiscard]] bool IsTriggerSet(std::string_view trigger) const;

    // Bool, int and float parameters. An unknown name, or one of another type, logs a warning and is ignored
    // (reads give false or 0).
    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    [[nodiscard]] bool GetBool(std::string_view name) const;
    [[nodiscard]] int GetInteger(std::string_view name) const;
    [[nodiscard]] float GetFloat(std::string_view name) const;

    [[nodiscard]] float Speed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }

    // The current state's name (the default state before the first update); empty for other layers or
    // without an asset. During a cross-fade the current state is the one being faded into: once a transition
    // is taken the controller answers with its target, so a caller polling for a state sees it left at once
    // and sees it reached as soon as the fade toward it begins.
    [[nodiscard]] const std::string& CurrentStateName(int layer = 0) const;
    [[nodiscard]] bool IsInState(std::string_view stateName, int layer = 0) const;
    // Seconds of clip time since the state started, over the clip's length (grows past 1 while a loop repeats).
    [[nodiscard]] float NormalizedTime(int layer = 0) const;
    // Seconds of clip time since the state started.
    [[nodiscard]] float StateTime(int layer = 0) const;

    // True while a cross-fade runs (the previous state's pose still weighs in).
    [[nodiscard]] bool IsInTransition(int layer = 0) const;

    // Jumps to a state at a normalised time (kKeepTime: keep the time when it is the current state, else start
    // it). The pose follows at the next update; Update(0) applies it at once.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = kKeepTime);
    // The same with the time in seconds.
    void PlayInFixedTime(std::string_view stateName, int layer = 0, float seconds = kKeepTime);

    // Fades from the current pose into a state over `duration` seconds, the state starting at `normalizedTime`.
    void CrossFade(std::string_view stateName, float duration, int layer = 0, float normalizedTime = 0.0f);

    // One step of dt seconds (scaled by Speed()): transitions, clock, pose, IK, skin matrices.
    void Update(float dt);
    void Advance(float dt) { Update(dt); }

    // The clips of the asset's states, each once, in state order.
    [[nodiscard]] std::vector<std::shared_ptr<const AnimationClip>> Clips() const;

    // IK goals, set from OnAnimatorIk. Positions and rotations are in world space; weights 0..1.
    void SetIkPosition(IkGoal goal, const glm::vec3& position);
    void SetIkRotation(IkGoal goal, const glm::quat& rotation);
    void SetIkPositionWeight(IkGoal goal, float weight);
    void SetIkRotationWeight(IkGoal goal, float weight);
    void SetIkHintPosition(IkHint hint, const glm::vec3& position);
    void SetIkHintPositionWeight(IkHint hint, float weight);
    void SetLookAtPosition(const glm::vec3& position);
    // Only the head turns: weight * headWeight. The other weights are kept for callers that read them.
    void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f, float eyesWeight = 0.0f,
                         float clampWeight = 0.5f);
    [[nodiscard]] glm::vec3 GetIkPosition(IkGoal goal) const;
    [[nodiscard]] glm::quat GetIkRotation(IkGoal goal) const;
    [[nodiscard]] float GetIkPositionWeight(IkGoal goal) const;
    [[nodiscard]] float GetIkRotationWeight(IkGoal goal) const;

    // The node the bone map names for this role (searched below this object), or nullptr.
    [[nodiscard]] Node* GetBoneTransform(HumanBone bone) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Goal {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float positionWeight = 0.0f;
        float rotationWeight = 0.0f;
    };
    struct Hint {
        glm::vec3 position{0.0f};
        float weight = 0.0f;
    };

    // A node the running cross-fade drives, with its pose when the fade began (the value for channels that
    // only one of the two states has).
    struct FadeNode {
        Ref<Node> node;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        bool drivesPosition = false, drivesRotation = false, drivesScale = false;
    };
    struct NodePose {
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };

    friend class AnimationSystem;
    // Update without marking the skins: in the animation phase the media system marks every skin after us.
    void Step(float dt);
    void BindAsset();
    void BindTransitions();
    [[nodiscard]] int TriggerIndex(std::string_view trigger) const;  // -1: the asset declares no such trigger
    void Enter(int stateIndex, float time);
    void StartFade(int stateIndex, float time, float duration);
    [[nodiscard]] bool TakeTransition();
    [[nodiscard]] bool ConditionsHold(const ControllerTransition& transition) const;
    void AdvanceClocks(float dt);
    [[nodiscard]] int ParameterSlot(std::string_view name, ParameterType type) const;
    const std::vector<Ref<Node>>& Targets(int stateIndex);
    [[nodiscard]] float SampleTime(int stateIndex, float time) const;
    void SamplePose();
    void SampleFade();
    void FadeSlots(int stateIndex, std::vector<int>& slots);
    void RunIkPass();
    [[nodiscard]] float ClipLength(int stateIndex) const;

    float m_speed = 1.0f;
    // Which asset the caches below were made for, held so that no other asset can take its address meanwhile.
    std::shared_ptr<const AnimationControllerAsset> m_boundAsset;
    int m_state = -1;
    float m_time = 0.0f;
    std::vector<unsigned char> m_triggerSet;  // parallel to the asset's triggers: 1 while set
    std::vector<float> m_parameters;          // parallel to the asset's parameters
    // The cross-fade: the state faded out of and its clock, -1 when none runs.
    int m_fadeFrom = -1;
    float m_fadeFromTime = 0.0f;
    float m_fadeElapsed = 0.0f;
    float m_fadeDuration = 0.0f;
    std::vector<FadeNode> m_fadeNodes;
    std::vector<int> m_fadeFromSlots, m_fadeToSlots;  // per channel of each clip, its index in m_fadeNodes
    std::vector<NodePose> m_fadePoseFrom, m_fadePoseTo;
    // Per transition of the bound asset, the index of its target state and of its trigger (kNoTrigger: it needs
    // none; -1: the asset declares no such trigger, so it is never taken).
    static constexpr int kNoTrigger = -2;
    std::vector<int> m_transitionTo, m_transitionTrigger;
    // The transitions to try, in file order: from any state, and per state from that state.
    std::vector<size_t> m_anyStateTransitions;
    std::vector<std::vector<size_t>> m_stateTransitions;
    // Whether any transition needs no trigger: without one, and with no trigger set, no transition can be taken.
    bool m_untriggeredTransitions = false;
    // Reused by SamplePose, so a frame allocates nothing.
    std::vector<Node*> m_poseTargets;
    // Per state, the nodes its clip's channels drive.
    std::vector<std::vector<Ref<Node>>> m_targets;
    std::vector<bool> m_targetsResolved;
    // Per state, per channel of its clip, where the last sample fell (see AnimationClip::SampleChannel).
    std::vector<std::vector<size_t>> m_keyCursors;
    mutable std::array<Ref<Node>, static_cast<size_t>(HumanBone::Count)> m_bones;
    mutable std::array<bool, static_cast<size_t>(HumanBone::Count)> m_bonesResolved{};
    std::array<Goal, static_cast<size_t>(IkGoal::Count)> m_goals;
    std::array<Hint, static_cast<size_t>(IkHint::Count)> m_hints;
    // The components of this object that implement IkListener, as of m_ikListenersRevision of its components.
    struct IkListenerEntry {
        Ref<Component> component;
        IkListener* listener;
    };
    std::vector<IkListenerEntry> m_ikListeners;
    unsigned m_ikListenersRevision = 0;
    bool m_ikListenersKnown = false;
    glm::vec3 m_lookAtPosition{0.0f};
    float m_lookAtWeight = 0.0f;
    float m_lookAtHeadWeight = 1.0f;
    bool m_headAxisKnown = false;
    glm::vec3 m_headForwardLocal{0.0f, 0.0f, 1.0f};  // the head's facing axis in its own space
};

}  // namespace engine
