#include "engine/anim/AnimationController.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/TwoBoneIk.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/MediaSystem.h"
#include "engine/media/SkinnedMeshRenderer.h"

#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

const std::string kNoState;

struct Limb {
    HumanBone upper, lower, end;
    IkHint hint;
};

// Indexed by IkGoal.
constexpr std::array<Limb, static_cast<size_t>(IkGoal::Count)> kLimbs{{
    {HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot, IkHint::LeftKnee},
    {HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot, IkHint::RightKnee},
    {HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand, IkHint::LeftElbow},
    {HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand, IkHint::RightElbow},
}};

size_t Index(IkGoal goal) {
    return std::min(static_cast<size_t>(goal), static_cast<size_t>(IkGoal::Count) - 1);
}
size_t Index(IkHint hint) {
    return std::min(static_cast<size_t>(hint), static_cast<size_t>(IkHint::Count) - 1);
}

}  // namespace

AnimationController::AnimationController(const AnimationController& other)
    : Component(other), controller(other.controller), ikPass(other.ikPass), m_speed(other.m_speed) {}

void AnimationController::BindAsset() {
    if (controller.get() == m_boundAsset) return;
    m_boundAsset = controller.get();
    m_state = -1;
    m_time = 0.0f;
    m_setTriggers.clear();
    const size_t count = controller ? controller->states.size() : 0;
    m_targets.assign(count, {});
    m_targetsResolved.assign(count, false);
    m_bonesResolved.fill(false);
    m_headAxisKnown = false;
}

void AnimationController::SetTrigger(std::string_view trigger) {
    if (!controller || !controller->HasTrigger(trigger)) {
        Log::Warning("AnimationController on '{}': no trigger named '{}'", Owner().Name(), trigger);
        return;
    }
    BindAsset();
    if (!IsTriggerSet(trigger)) m_setTriggers.emplace_back(trigger);
}

void AnimationController::ResetTrigger(std::string_view trigger) {
    std::erase_if(m_setTriggers, [trigger](const std::string& t) { return t == trigger; });
}

bool AnimationController::IsTriggerSet(std::string_view trigger) const {
    return std::find(m_setTriggers.begin(), m_setTriggers.end(), trigger) != m_setTriggers.end();
}

const std::string& AnimationController::CurrentStateName(int layer) const {
    if (layer != 0 || !controller || controller->states.empty()) return kNoState;
    if (m_boundAsset == controller.get() && m_state >= 0) return controller->states[static_cast<size_t>(m_state)].name;
    return controller->defaultState;
}

bool AnimationController::IsInState(std::string_view stateName, int layer) const {
    return controller && CurrentStateName(layer) == stateName;
}

float AnimationController::ClipLength(int stateIndex) const {
    if (!controller || stateIndex < 0 || stateIndex >= static_cast<int>(controller->states.size())) return 0.0f;
    const auto& clip = controller->states[static_cast<size_t>(stateIndex)].clip;
    return clip ? clip->Length() : 0.0f;
}

float AnimationController::StateTime(int layer) const {
    return layer == 0 && m_boundAsset == controller.get() && m_state >= 0 ? m_time : 0.0f;
}

float AnimationController::NormalizedTime(int layer) const {
    if (layer != 0 || m_boundAsset != controller.get() || m_state < 0) return 0.0f;
    const float length = ClipLength(m_state);
    return length > 0.0f ? m_time / length : 1.0f;
}

void AnimationController::Play(std::string_view stateName, int layer, float normalizedTime) {
    BindAsset();
    const int index = controller && layer == 0 ? controller->StateIndex(stateName) : -1;
    if (index < 0) {
        Log::Warning("AnimationController on '{}': no state named '{}' on layer {}", Owner().Name(), stateName, layer);
        return;
    }
    if (std::isinf(normalizedTime) && normalizedTime < 0.0f) {
        if (index != m_state) Enter(index, 0.0f);
        return;
    }
    Enter(index, normalizedTime * ClipLength(index));
}

void AnimationController::PlayInFixedTime(std::string_view stateName, int layer, float seconds) {
    BindAsset();
    const int index = controller && layer == 0 ? controller->StateIndex(stateName) : -1;
    if (index < 0) {
        Log::Warning("AnimationController on '{}': no state named '{}' on layer {}", Owner().Name(), stateName, layer);
        return;
    }
    if (std::isinf(seconds) && seconds < 0.0f) {
        if (index != m_state) Enter(index, 0.0f);
        return;
    }
    Enter(index, seconds);
}

void AnimationController::Enter(int stateIndex, float time) {
    m_state = stateIndex;
    m_time = std::max(time, 0.0f);
}

void AnimationController::Update(float dt) {
    BindAsset();
    if (!controller || controller->states.empty()) return;
    if (m_state < 0) Enter(std::max(controller->StateIndex(controller->defaultState), 0), 0.0f);

    // One triggered transition per step: from any state first, then from the current one.
    const std::string current = controller->states[static_cast<size_t>(m_state)].name;
    auto take = [&](bool fromAny) {
        for (const ControllerTransition& t : controller->transitions) {
            if (fromAny ? !t.from.empty() : t.from != current) continue;
            if (!IsTriggerSet(t.trigger)) continue;
            ResetTrigger(t.trigger);
            Enter(controller->StateIndex(t.to), 0.0f);
            return true;
        }
        return false;
    };
    if (!take(true)) take(false);

    m_time = std::max(0.0f, m_time + dt * m_speed * controller->states[static_cast<size_t>(m_state)].speed);
    // A finished clip hands over to its next state, carrying the time left over (a chain of empty states ends).
    for (int hops = 0; hops < 16; ++hops) {
        const ControllerState& state = controller->states[static_cast<size_t>(m_state)];
        const float length = ClipLength(m_state);
        if (state.loop || state.next.empty() || m_time < length) break;
        const int next = controller->StateIndex(state.next);
        const ControllerState& nextState = controller->states[static_cast<size_t>(next)];
        const float over = m_time - length;
        Enter(next, state.speed != 0.0f ? over * nextState.speed / state.speed : 0.0f);
    }

    if (!m_headAxisKnown) {
        // The rest pose faces the object's forward; remember which way the head looks in it.
        if (Node* head = GetBoneTransform(HumanBone::Head)) {
            m_headForwardLocal = glm::inverse(head->Rotation()) * GetNode().Forward();
            m_headAxisKnown = true;
        }
    }
    SamplePose();
    if (ikPass) RunIkPass();
    for (SkinnedMeshRenderer* renderer : GetComponentsInChildren<SkinnedMeshRenderer>()) renderer->UpdateSkinMatrices();
}

void AnimationController::SamplePose() {
    const auto index = static_cast<size_t>(m_state);
    const ControllerState& state = controller->states[index];
    if (!state.clip) return;
    if (!m_targetsResolved[index]) {
        m_targets[index].clear();
        for (Node* node : state.clip->ResolveTargets(GetNode())) m_targets[index].emplace_back(node);
        m_targetsResolved[index] = true;
    }
    std::vector<Node*> targets;
    targets.reserve(m_targets[index].size());
    for (const Ref<Node>& ref : m_targets[index]) targets.push_back(ref.get());
    const float length = state.clip->Length();
    const float t = state.loop && length > 0.0f ? std::fmod(m_time, length) : std::min(m_time, length);
    state.clip->Apply(targets, t);
}

void AnimationController::RunIkPass() {
    for (Goal& goal : m_goals) goal.positionWeight = goal.rotationWeight = 0.0f;
    for (Hint& hint : m_hints) hint.weight = 0.0f;
    m_lookAtWeight = 0.0f;

    // Listeners may add or remove components while they run.
    std::vector<Ref<Component>> listeners;
    for (const auto& c : Owner().Components())
        if (dynamic_cast<IkListener*>(c.get())) listeners.emplace_back(c.get());
    for (const Ref<Component>& ref : listeners) {
        Component* c = ref.get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        dynamic_cast<IkListener*>(c)->OnAnimatorIk(*this, 0);
    }

    for (size_t g = 0; g < m_goals.size(); ++g) {
        const Goal& goal = m_goals[g];
        if (goal.positionWeight <= 0.0f && goal.rotationWeight <= 0.0f) continue;
        const Limb& limb = kLimbs[g];
        Node* upper = GetBoneTransform(limb.upper);
        Node* lower = GetBoneTransform(limb.lower);
        Node* end = GetBoneTransform(limb.end);
        if (!upper || !lower || !end) continue;
        if (goal.positionWeight > 0.0f) {
            const Hint& hint = m_hints[Index(limb.hint)];
            std::optional<glm::vec3> bendToward;
            if (hint.weight > 0.0f)
                bendToward = glm::mix(lower->Position(), hint.position, std::min(hint.weight, 1.0f));
            SolveTwoBoneIk(*upper, *lower, *end, goal.position, bendToward, goal.positionWeight);
        }
        if (goal.rotationWeight > 0.0f)
            end->SetRotation(glm::slerp(end->Rotation(), goal.rotation, std::min(goal.rotationWeight, 1.0f)));
    }

    const float lookWeight = std::clamp(m_lookAtWeight * m_lookAtHeadWeight, 0.0f, 1.0f);
    if (lookWeight > 0.0f && m_headAxisKnown) {
        if (Node* head = GetBoneTransform(HumanBone::Head)) {
            const glm::vec3 toTarget = m_lookAtPosition - head->Position();
            if (glm::length(toTarget) > 1e-6f) {
                const glm::vec3 facing = head->Rotation() * m_headForwardLocal;
                const glm::quat turned =
                    glm::rotation(glm::normalize(facing), glm::normalize(toTarget)) * head->Rotation();
                head->SetRotation(glm::normalize(glm::slerp(head->Rotation(), turned, lookWeight)));
            }
        }
    }
}

std::vector<std::shared_ptr<const AnimationClip>> AnimationController::Clips() const {
    std::vector<std::shared_ptr<const AnimationClip>> clips;
    if (!controller) return clips;
    for (const ControllerState& state : controller->states)
        if (state.clip && std::find(clips.begin(), clips.end(), state.clip) == clips.end()) clips.push_back(state.clip);
    return clips;
}

void AnimationController::SetIkPosition(IkGoal goal, const glm::vec3& position) {
    m_goals[Index(goal)].position = position;
}
void AnimationController::SetIkRotation(IkGoal goal, const glm::quat& rotation) {
    m_goals[Index(goal)].rotation = rotation;
}
void AnimationController::SetIkPositionWeight(IkGoal goal, float weight) {
    m_goals[Index(goal)].positionWeight = std::clamp(weight, 0.0f, 1.0f);
}
void AnimationController::SetIkRotationWeight(IkGoal goal, float weight) {
    m_goals[Index(goal)].rotationWeight = std::clamp(weight, 0.0f, 1.0f);
}
void AnimationController::SetIkHintPosition(IkHint hint, const glm::vec3& position) {
    m_hints[Index(hint)].position = position;
}
void AnimationController::SetIkHintPositionWeight(IkHint hint, float weight) {
    m_hints[Index(hint)].weight = std::clamp(weight, 0.0f, 1.0f);
}
void AnimationController::SetLookAtPosition(const glm::vec3& position) {
    m_lookAtPosition = position;
}
void AnimationController::SetLookAtWeight(float weight, float, float headWeight, float, float) {
    m_lookAtWeight = std::clamp(weight, 0.0f, 1.0f);
    m_lookAtHeadWeight = std::clamp(headWeight, 0.0f, 1.0f);
}
glm::vec3 AnimationController::GetIkPosition(IkGoal goal) const {
    return m_goals[Index(goal)].position;
}
glm::quat AnimationController::GetIkRotation(IkGoal goal) const {
    return m_goals[Index(goal)].rotation;
}
float AnimationController::GetIkPositionWeight(IkGoal goal) const {
    return m_goals[Index(goal)].positionWeight;
}
float AnimationController::GetIkRotationWeight(IkGoal goal) const {
    return m_goals[Index(goal)].rotationWeight;
}

Node* AnimationController::GetBoneTransform(HumanBone bone) const {
    const auto i = static_cast<size_t>(bone);
    if (!controller || i >= m_bones.size()) return nullptr;
    if (m_boundAsset != controller.get()) m_bonesResolved.fill(false);
    if (m_bonesResolved[i] && m_bones[i]) return m_bones[i].get();
    m_bones[i] = nullptr;
    m_bonesResolved[i] = m_boundAsset == controller.get();
    auto it = controller->humanBones.find(bone);
    if (it == controller->humanBones.end()) return nullptr;
    Node& self = GetNode();
    Node* node = self.Owner().Name() == it->second ? &self : self.FindDeep(it->second);
    m_bones[i] = Ref<Node>(node);
    return node;
}

void AnimationController::OnEnable() {
    MediaSystem::Add(Engine::Current().GetSubsystem<AnimationSystem>().controllers, this);
}

void AnimationController::OnDisable() {
    if (auto* system = Engine::Current().FindSubsystem<AnimationSystem>())
        MediaSystem::Remove(system->controllers, this);
    // Like a fresh start: an object shown again begins in the default state.
    m_state = -1;
    m_time = 0.0f;
    m_setTriggers.clear();
}

}  // namespace engine
