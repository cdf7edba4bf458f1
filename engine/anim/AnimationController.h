#pragma once
// Plays an animation controller asset on its object's hierarchy: a state machine of clips driven by triggers.
//
// Every frame (the animation phase, with Time::deltaTime * Speed()): a set trigger that a transition from the
// current state (or from any state) listens to is consumed and the target state starts from its beginning
// (any-state transitions are tried first, then the current state's, in file order; at most one per frame;
// no cross-fade). The state's clock then advances by dt * state speed; a non-looping clip that ends moves on
// to its "next" state. The pose is sampled on the object's hierarchy, then the IK pass runs:
// components of this object implementing IkListener get OnAnimatorIk(*this, 0) and set goals, which are then
// solved (hands and feet as two-bone limbs on the humanoid bone map, the head turned toward the look-at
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
    // A copy starts from the default state with no triggers set.
    AnimationController(const AnimationController& other);

    std::shared_ptr<const AnimationControllerAsset> controller;
    // Run the IK pass (OnAnimatorIk and the goals) after sampling.
    bool ikPass = true;

    // Triggers: set ones wait until a transition consumes them. Unknown names log a warning.
    void SetTrigger(std::string_view trigger);
    void ResetTrigger(std::string_view trigger);
    [[nodiscard]] bool IsTriggerSet(std::string_view trigger) const;

    [[nodiscard]] float Speed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }

    // The current state's name (the default state before the first update); empty for other layers or
    // without an asset.
    [[nodiscard]] const std::string& CurrentStateName(int layer = 0) const;
    [[nodiscard]] bool IsInState(std::string_view stateName, int layer = 0) const;
    // Seconds of clip time since the state started, over the clip's length (grows past 1 while a loop repeats).
    [[nodiscard]] float NormalizedTime(int layer = 0) const;
    // Seconds of clip time since the state started.
    [[nodiscard]] float StateTime(int layer = 0) const;

    // Jumps to a state at a normalised time (kKeepTime: keep the time when it is the current state, else start
    // it). The pose follows at the next update; Update(0) applies it at once.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = kKeepTime);
    // The same with the time in seconds.
    void PlayInFixedTime(std::string_view stateName, int layer = 0, float seconds = kKeepTime);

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

    void BindAsset();
    void Enter(int stateIndex, float time);
    void SamplePose();
    void RunIkPass();
    [[nodiscard]] float ClipLength(int stateIndex) const;

    float m_speed = 1.0f;
    const AnimationControllerAsset* m_boundAsset = nullptr;  // which asset the caches below were made for
    int m_state = -1;
    float m_time = 0.0f;
    std::vector<std::string> m_setTriggers;
    // Per state, the nodes its clip's channels drive.
    std::vector<std::vector<Ref<Node>>> m_targets;
    std::vector<bool> m_targetsResolved;
    mutable std::array<Ref<Node>, static_cast<size_t>(HumanBone::Count)> m_bones;
    mutable std::array<bool, static_cast<size_t>(HumanBone::Count)> m_bonesResolved{};
    std::array<Goal, static_cast<size_t>(IkGoal::Count)> m_goals;
    std::array<Hint, static_cast<size_t>(IkHint::Count)> m_hints;
    glm::vec3 m_lookAtPosition{0.0f};
    float m_lookAtWeight = 0.0f;
    float m_lookAtHeadWeight = 1.0f;
    bool m_headAxisKnown = false;
    glm::vec3 m_headForwardLocal{0.0f, 0.0f, 1.0f};  // the head's facing axis in its own space
};

}  // namespace engine
