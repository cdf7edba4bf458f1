/*
 * Runs a state machine over animation clips and writes the resulting pose to the bones. A step
 * binds the asset if it changed, enters a state if there is none, takes at most one transition,
 * advances the clocks, samples one clip or blends two, and last lets listeners adjust limbs and
 * head by IK. Calls such as Play or SetTrigger only change what the next step reads. Lists indexed
 * by state, trigger or parameter belong to m_boundAsset, so code that uses them either binds first
 * or checks that it still equals controller. Only layer 0 holds states.
 */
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

// CurrentStateName returns a reference, so its "no state" answer needs an object that outlives the
// call.
const std::string kNoState;

// A bone chain from root to tip, with the hint that steers the bend of its middle joint.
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

// A goal at or past Count maps to the last entry instead of indexing outside the arrays. A
// negative value does too, because the cast turns it into a huge number.
size_t Index(IkGoal goal) {
    return std::min(static_cast<size_t>(goal), static_cast<size_t>(IkGoal::Count) - 1);
}
size_t Index(IkHint hint) {
    return std::min(static_cast<size_t>(hint), static_cast<size_t>(IkHint::Count) - 1);
}

}  // namespace

// A copy takes the settings but no playback state, parameter values or bone references. Those
// references would point into the source's node tree, so the copy binds and resolves its own.
AnimationController::AnimationController(const AnimationController& other)
    : Component(other), controller(other.controller), ikPass(other.ikPass), m_speed(other.m_speed) {}

// Safe to call before every use: it returns at once while the asset pointer is the same. On a
// change, all lists sized by the asset are rebuilt and playback falls back to "no state", which
// the next step turns into the default state.
void AnimationController::BindAsset() {
    if (controller == m_boundAsset) return;
    m_boundAsset = controller;
    m_state = -1;
    m_time = 0.0f;
    m_fadeFrom = -1;
    m_triggerSet.assign(controller ? controller->triggers.size() : 0, false);
    m_parameters.clear();
    if (controller)
        for (const ControllerParameter& parameter : controller->parameters)
            m_parameters.push_back(parameter.defaultValue);
    // These three lists run parallel to the asset's states. Targets are only marked unresolved
    // here; the node search waits until a state is first sampled or faded.
    const size_t count = controller ? controller->states.size() : 0;
    m_targets.assign(count, {});
    m_targetsResolved.assign(count, false);
    m_keyCursors.assign(count, {});
    BindTransitions();
    // Bone names come from the asset, so nodes found for the old one no longer count, and the
    // head's axis has to be measured on the new head bone.
    m_bonesResolved.fill(false);
    m_headAxisKnown = false;
}

// Names resolved to indices once, so a frame's transition checks compare no strings.
void AnimationController::BindTransitions() {
    // m_transitionTo and m_transitionTrigger get one entry for every transition, so the same index
    // works in both and in the asset's list. The candidate lists hold those indices in asset
    // order, which is also the order of precedence.
    m_transitionTo.clear();
    m_transitionTrigger.clear();
    m_anyStateTransitions.clear();
    m_untriggeredTransitions = false;
    m_stateTransitions.assign(controller ? controller->states.size() : 0, {});
    if (!controller) return;
    for (size_t i = 0; i < controller->transitions.size(); ++i) {
        const ControllerTransition& t = controller->transitions[i];
        m_transitionTo.push_back(controller->StateIndex(t.to));
        // Two cases must stay apart: kNoTrigger means the transition needs no trigger and may fire
        // on its conditions alone, while -1 means it names an undeclared trigger and cannot fire.
        // kNoTrigger therefore has to be negative and different from -1.
        m_transitionTrigger.push_back(t.trigger.empty() ? kNoTrigger : TriggerIndex(t.trigger));
        if (t.trigger.empty()) m_untriggeredTransitions = true;
        // An empty source means any state. A source name the asset does not know puts the
        // transition in neither list, so it is never considered.
        if (t.from.empty())
            m_anyStateTransitions.push_back(i);
        else if (const int from = controller->StateIndex(t.from); from >= 0)
            m_stateTransitions[static_cast<size_t>(from)].push_back(i);
    }
}

int AnimationController::TriggerIndex(std::string_view trigger) const {
    if (!controller) return -1;
    const auto& triggers = controller->triggers;
    const auto it = std::find(triggers.begin(), triggers.end(), trigger);
    return it == triggers.end() ? -1 : static_cast<int>(it - triggers.begin());
}

// Finds a parameter only if its type matches too; a wrong type is reported and answered like a
// missing name. The index is valid for m_parameters as well once the asset is bound, because
// BindAsset fills that list in asset order.
int AnimationController::ParameterSlot(std::string_view name, ParameterType type) const {
    const int index = controller ? controller->ParameterIndex(name) : -1;
    if (index < 0 || controller->parameters[static_cast<size_t>(index)].type != type) {
        // Indexed by the ParameterType value, so the order must follow the enum.
        static constexpr const char* kTypeNames[] = {"trigger", "bool", "int", "float"};
        Log::Warning("AnimationController on '{}': no {} parameter named '{}'", Owner().Name(),
                     kTypeNames[static_cast<size_t>(type)], name);
        return -1;
    }
    return index;
}

// Every kind of parameter is stored as a float, a bool as 1 or 0, so conditions compare one type.
// Binding comes first; otherwise the value would go into the old asset's list and be lost at the
// next bind.
void AnimationController::SetBool(std::string_view name, bool value) {
    BindAsset();
    if (const int i = ParameterSlot(name, ParameterType::Bool); i >= 0)
        m_parameters[static_cast<size_t>(i)] = value ? 1.0f : 0.0f;
}

// A float holds whole numbers exactly up to 16777216; beyond that, neighbouring integers can
// become equal.
void AnimationController::SetInteger(std::string_view name, int value) {
    BindAsset();
    if (const int i = ParameterSlot(name, ParameterType::Int); i >= 0)
        m_parameters[static_cast<size_t>(i)] = static_cast<float>(value);
}

void AnimationController::SetFloat(std::string_view name, float value) {
    BindAsset();
    if (const int i = ParameterSlot(name, ParameterType::Float); i >= 0) m_parameters[static_cast<size_t>(i)] = value;
}

namespace {

// A parameter's value; before the first use of a new asset, its default.
float ParameterValue(const AnimationControllerAsset& asset, bool bound, const std::vector<float>& values, int i) {
    // The index must be valid in the asset's own list. The getters ensure it by testing
    // ParameterSlot's result first, which also proves that controller is not null before they
    // dereference it.
    const auto index = static_cast<size_t>(i);
    return bound && index < values.size() ? values[index] : asset.parameters[index].defaultValue;
}

}  // namespace

bool AnimationController::GetBool(std::string_view name) const {
    const int i = ParameterSlot(name, ParameterType::Bool);
    return i >= 0 && ParameterValue(*controller, m_boundAsset == controller, m_parameters, i) != 0.0f;
}

int AnimationController::GetInteger(std::string_view name) const {
    const int i = ParameterSlot(name, ParameterType::Int);
    return i < 0 ? 0 : static_cast<int>(ParameterValue(*controller, m_boundAsset == controller, m_parameters, i));
}

float AnimationController::GetFloat(std::string_view name) const {
    const int i = ParameterSlot(name, ParameterType::Float);
    return i < 0 ? 0.0f : ParameterValue(*controller, m_boundAsset == controller, m_parameters, i);
}

// A trigger stays set until a transition uses it, ResetTrigger clears it, the component is
// disabled or the asset changes. The index is looked up in the current asset, so it remains right
// after the bind below resizes the list.
void AnimationController::SetTrigger(std::string_view trigger) {
    const int i = TriggerIndex(trigger);
    if (i < 0) {
        Log::Warning("AnimationController on '{}': no trigger named '{}'", Owner().Name(), trigger);
        return;
    }
    BindAsset();
    m_triggerSet[static_cast<size_t>(i)] = true;
}

// Triggers set under an asset that has since been replaced are dropped at the next update; until then they
// read as not set.
void AnimationController::ResetTrigger(std::string_view trigger) {
    // The asset comparison also keeps an index of the new asset from reaching a list still sized
    // for the old one.
    if (const int i = TriggerIndex(trigger); i >= 0 && m_boundAsset == controller)
        m_triggerSet[static_cast<size_t>(i)] = false;
}

bool AnimationController::IsTriggerSet(std::string_view trigger) const {
    const int i = TriggerIndex(trigger);
    return i >= 0 && m_boundAsset == controller && m_triggerSet[static_cast<size_t>(i)];
}

// During a cross-fade this is already the state being faded to, because StartFade enters it at
// once. Before the first step it is the default state's name, although nothing has been entered
// yet.
const std::string& AnimationController::CurrentStateName(int layer) const {
    if (layer != 0 || !controller || controller->states.empty()) return kNoState;
    if (m_boundAsset == controller && m_state >= 0) return controller->states[static_cast<size_t>(m_state)].name;
    return controller->defaultState;
}

bool AnimationController::IsInState(std::string_view stateName, int layer) const {
    return controller && CurrentStateName(layer) == stateName;
}

// Zero stands for a bad index, no asset and a state without a clip alike, so callers have to treat
// a zero length as a case of its own.
float AnimationController::ClipLength(int stateIndex) const {
    if (!controller || stateIndex < 0 || stateIndex >= static_cast<int>(controller->states.size())) return 0.0f;
    const auto& clip = controller->states[static_cast<size_t>(stateIndex)].clip;
    return clip ? clip->Length() : 0.0f;
}

float AnimationController::StateTime(int layer) const {
    return layer == 0 && m_boundAsset == controller && m_state >= 0 ? m_time : 0.0f;
}

// The value is not wrapped for looping clips: 5 s into a 2 s clip gives 2.5. A state of zero
// length counts as finished and gives 1, so an exit time of up to 1 passes immediately.
float AnimationController::NormalizedTime(int layer) const {
    if (layer != 0 || m_boundAsset != controller || m_state < 0) return 0.0f;
    const float length = ClipLength(m_state);
    return length > 0.0f ? m_time / length : 1.0f;
}

bool AnimationController::IsInTransition(int layer) const {
    return layer == 0 && m_boundAsset == controller && m_fadeFrom >= 0;
}

// The start time is a fraction of the clip: 0.25 of a 2 s clip starts at 0.5 s. Negative infinity
// means "no start time given": a state already playing runs on, and another one starts at zero.
void AnimationController::Play(std::string_view stateName, int layer, float normalizedTime) {
    BindAsset();
    const int index = controller && layer == 0 ? controller->StateIndex(stateName) : -1;
    if (index < 0) {
        Log::Warning("AnimationController on '{}': no state named '{}' on layer {}", Owner().Name(), stateName, layer);
        return;
    }
    // Ends a running cross-fade even when the state does not change; its target then shows at full
    // weight from the next step.
    m_fadeFrom = -1;
    if (std::isinf(normalizedTime) && normalizedTime < 0.0f) {
        if (index != m_state) Enter(index, 0.0f);
        return;
    }
    Enter(index, normalizedTime * ClipLength(index));
}

// Works like Play, but takes the start in seconds of clip time, so the clip's length plays no
// part.
void AnimationController::PlayInFixedTime(std::string_view stateName, int layer, float seconds) {
    BindAsset();
    const int index = controller && layer == 0 ? controller->StateIndex(stateName) : -1;
    if (index < 0) {
        Log::Warning("AnimationController on '{}': no state named '{}' on layer {}", Owner().Name(), stateName, layer);
        return;
    }
    m_fadeFrom = -1;
    if (std::isinf(seconds) && seconds < 0.0f) {
        if (index != m_state) Enter(index, 0.0f);
        return;
    }
    Enter(index, seconds);
}

void AnimationController::CrossFade(std::string_view stateName, float duration, int layer, float normalizedTime) {
    BindAsset();
    const int index = controller && layer == 0 ? controller->StateIndex(stateName) : -1;
    if (index < 0) {
        Log::Warning("AnimationController on '{}': no state named '{}' on layer {}", Owner().Name(), stateName, layer);
        return;
    }
    // A fade needs a state to start from, since StartFade uses m_state as an index. An unknown
    // default name falls back to state 0, which exists because the target was found among the
    // states.
    if (m_state < 0) Enter(std::max(controller->StateIndex(controller->defaultState), 0), 0.0f);
    const float time = normalizedTime * ClipLength(index);
    // SampleFade divides by the duration, so zero or less must be a hard cut and never reach
    // StartFade.
    if (duration > 0.0f) {
        StartFade(index, time, duration);
    } else {
        m_fadeFrom = -1;
        Enter(index, time);
    }
}

// Leaves a running fade alone; a caller that wants a hard cut has to clear m_fadeFrom itself or
// know that no fade is active. Negative start times become zero.
void AnimationController::Enter(int stateIndex, float time) {
    m_state = stateIndex;
    m_time = std::max(time, 0.0f);
}

// The old state and its clock are saved before Enter overwrites them. A fade started during
// another one fades from the earlier target, and the earlier source is dropped. Both clips then
// register their nodes in one shared list, which must be emptied first.
void AnimationController::StartFade(int stateIndex, float time, float duration) {
    m_fadeFrom = m_state;
    m_fadeFromTime = m_time;
    m_fadeElapsed = 0.0f;
    m_fadeDuration = duration;
    Enter(stateIndex, time);
    m_fadeNodes.clear();
    FadeSlots(m_fadeFrom, m_fadeFromSlots);
    FadeSlots(m_state, m_fadeToSlots);
}

// Gives every channel of the state's clip a slot among the fade's nodes, starting each node from its pose now.
void AnimationController::FadeSlots(int stateIndex, std::vector<int>& slots) {
    slots.clear();
    const ControllerState& state = controller->states[static_cast<size_t>(stateIndex)];
    if (!state.clip) return;
    const std::vector<Ref<Node>>& targets = Targets(stateIndex);
    for (size_t c = 0; c < targets.size() && c < state.clip->channels.size(); ++c) {
        Node* node = targets[c].get();
        if (!node) {
            // The slots run parallel to the clip's channels, so a channel without a node needs a
            // placeholder; skipping it would shift all later ones.
            slots.push_back(-1);
            continue;
        }
        // A node can be driven by several channels and by both clips. Giving it a single entry is
        // what lets SampleFade mix its two sides.
        auto it = std::find_if(m_fadeNodes.begin(), m_fadeNodes.end(),
                               [node](const FadeNode& f) { return f.node.get() == node; });
        if (it == m_fadeNodes.end()) {
            m_fadeNodes.push_back({Ref<Node>(node), node->LocalPosition(), node->LocalRotation(), node->LocalScale(),
                                   false, false, false});
            // The push may have moved the vector's storage, so the iterator is taken afresh.
            it = std::prev(m_fadeNodes.end());
        }
        // The flags collect what either clip drives. Parts that neither drives are not written
        // during the fade, so values set by other code survive.
        switch (state.clip->channels[c].target) {
            case ChannelTarget::Translation:
                it->drivesPosition = true;
                break;
            case ChannelTarget::Rotation:
                it->drivesRotation = true;
                break;
            case ChannelTarget::Scale:
                it->drivesScale = true;
                break;
        }
        slots.push_back(static_cast<int>(it - m_fadeNodes.begin()));
    }
}

// The exit time and the parameter conditions (the trigger is checked by the caller).
bool AnimationController::ConditionsHold(const ControllerTransition& transition) const {
    // Normalized time keeps growing across loops, so an exit time of 0.75 holds from there on, not
    // just in the last quarter of each round.
    if (transition.exitTime && NormalizedTime() < *transition.exitTime) return false;
    for (const TransitionCondition& condition : transition.conditions) {
        // All conditions have to hold, and an empty list holds at once. Equals and NotEqual
        // compare floats exactly, which suits whole numbers.
        const float value = m_parameters[static_cast<size_t>(condition.parameter)];
        bool holds = false;
        switch (condition.mode) {
            case ConditionMode::If:
                holds = value != 0.0f;
                break;
            case ConditionMode::IfNot:
                holds = value == 0.0f;
                break;
            case ConditionMode::Greater:
                holds = value > condition.threshold;
                break;
            case ConditionMode::Less:
                holds = value < condition.threshold;
                break;
            case ConditionMode::Equals:
                holds = value == condition.threshold;
                break;
            case ConditionMode::NotEqual:
                holds = value != condition.threshold;
                break;
        }
        if (!holds) return false;
    }
    return true;
}

// One transition per step: from any state first, then from the current one.
bool AnimationController::TakeTransition() {
    // Most frames nothing is asked of the controller: every transition waits for a trigger and none is set.
    if (!m_untriggeredTransitions && std::find(m_triggerSet.begin(), m_triggerSet.end(), 1) == m_triggerSet.end())
        return false;
    // The current state's list is indexed by m_state, so a state must have been entered before;
    // Step sees to that. The first candidate that passes wins.
    for (const bool fromAny : {true, false}) {
        const std::vector<size_t>& candidates =
            fromAny ? m_anyStateTransitions : m_stateTransitions[static_cast<size_t>(m_state)];
        for (const size_t i : candidates) {
            const ControllerTransition& t = controller->transitions[i];
            const int target = m_transitionTo[i];
            const int trigger = m_transitionTrigger[i];
            if (trigger == kNoTrigger) {
                // A condition that keeps holding must not restart the state it led to, frame after frame.
                if (fromAny && target == m_state) continue;
            } else if (trigger < 0 || !m_triggerSet[static_cast<size_t>(trigger)]) {
                continue;  // not set (a trigger the asset does not declare never is)
            }
            // Tested before the trigger is cleared: with an exit time of 0.9 and the clip at 0.5,
            // the trigger stays set and the transition fires later. Only the trigger that was used
            // is cleared.
            if (!ConditionsHold(t)) continue;
            if (trigger >= 0) m_triggerSet[static_cast<size_t>(trigger)] = false;
            // The offset is a fraction of the target clip: 0.5 of a 2 s clip starts at 1 s.
            const float start = t.offset * ClipLength(target);
            if (t.duration > 0.0f)
                StartFade(target, start, t.duration);
            else
                Enter(target, start);
            return true;
        }
    }
    return false;
}

void AnimationController::AdvanceClocks(float dt) {
    // dt already carries the controller's speed, and the state's own speed is applied on top: 0.1
    // s at speed 2 moves the clock by 0.2. A negative speed runs backwards and stops at zero. The
    // clock is not wrapped here; SampleTime does that.
    m_time = std::max(0.0f, m_time + dt * controller->states[static_cast<size_t>(m_state)].speed);
    if (m_fadeFrom >= 0) {
        m_fadeFromTime =
            std::max(0.0f, m_fadeFromTime + dt * controller->states[static_cast<size_t>(m_fadeFrom)].speed);
        // The fade ignores the speeds of both states but follows the controller's, so it stands
        // still at speed zero. Negative time does not rewind it.
        m_fadeElapsed += std::max(dt, 0.0f);
        // A little slack, so sixty steps of 1/60 s make a whole second.
        if (m_fadeElapsed + 1e-5f >= m_fadeDuration) m_fadeFrom = -1;
    }
    // While two clips are blended no hand-over happens, but a fade that has just ended may lead
    // straight into one in the same step.
    if (m_fadeFrom >= 0) return;
    // A finished clip hands over to its next state, carrying the time left over (a chain of empty states ends).
    for (int hops = 0; hops < 16; ++hops) {
        const ControllerState& state = controller->states[static_cast<size_t>(m_state)];
        const float length = ClipLength(m_state);
        if (state.loop || state.next.empty() || m_time < length) break;
        const int next = controller->StateIndex(state.next);
        const ControllerState& nextState = controller->states[static_cast<size_t>(next)];
        // The leftover is clip time and is converted by the two speeds. A 1 s clip at speed 2 with
        // its clock at 1.2 has 0.2 left, which took 0.1 s to play; a next state at speed 1
        // therefore starts at 0.1.
        const float over = m_time - length;
        const float nextTime = state.speed != 0.0f ? over * nextState.speed / state.speed : 0.0f;
        if (state.nextDuration > 0.0f) {
            // StartFade resets the clock and the elapsed time, so the leftovers are written after
            // it. In the example above the fade begins 0.1 s in.
            StartFade(next, 0.0f, state.nextDuration);
            m_time = nextTime;
            m_fadeElapsed = state.speed != 0.0f ? over / state.speed : 0.0f;
            break;
        }
        Enter(next, nextTime);
    }
}

void AnimationController::Update(float dt) {
    Step(dt);
    // Without states the step has written no pose, so the skins need no refresh.
    if (!controller || controller->states.empty()) return;
    for (SkinnedMeshRenderer* renderer : GetComponentsInChildren<SkinnedMeshRenderer>()) renderer->MarkSkinDirty();
}

void AnimationController::Step(float dt) {
    BindAsset();
    if (!controller || controller->states.empty()) return;
    // The transition and clock code below indexes by m_state and relies on it being valid from
    // here on.
    if (m_state < 0) Enter(std::max(controller->StateIndex(controller->defaultState), 0), 0.0f);

    // Transitions wait while a cross-fade runs; the triggers they want stay set until it ends.
    if (m_fadeFrom < 0) (void)TakeTransition();
    AdvanceClocks(dt * m_speed);

    // Has to run before sampling, which would overwrite the pose measured here. It is tried again
    // each step while no head bone is found.
    if (!m_headAxisKnown) {
        // The rest pose faces the object's forward; remember which way the head looks in it.
        if (Node* head = GetBoneTransform(HumanBone::Head)) {
            // Turning the object's forward by the inverse head rotation expresses it in the head's
            // own space; the IK pass turns it back with the rotation the head has then.
            m_headForwardLocal = glm::inverse(head->Rotation()) * GetNode().Forward();
            m_headAxisKnown = true;
        }
    }
    if (m_fadeFrom >= 0)
        SampleFade();
    else
        SamplePose();
    // IK corrects the sampled pose, so it comes last; sampling afterwards would overwrite it.
    if (ikPass) RunIkPass();
}

// Resolves one node per channel on first use and keeps the list until the asset changes. Entries
// can be null, so users check them.
const std::vector<Ref<Node>>& AnimationController::Targets(int stateIndex) {
    const auto index = static_cast<size_t>(stateIndex);
    if (!m_targetsResolved[index]) {
        m_targets[index].clear();
        if (const auto& clip = controller->states[index].clip)
            for (Node* node : clip->ResolveTargets(GetNode())) m_targets[index].emplace_back(node);
        m_targetsResolved[index] = true;
    }
    return m_targets[index];
}

// At 2.5 s in a 2 s clip, a looping state samples at 0.5 and any other holds its end at 2. The
// length test keeps fmod from dividing by zero.
float AnimationController::SampleTime(int stateIndex, float time) const {
    const ControllerState& state = controller->states[static_cast<size_t>(stateIndex)];
    const float length = ClipLength(stateIndex);
    return state.loop && length > 0.0f ? std::fmod(time, length) : std::min(time, length);
}

void AnimationController::SamplePose() {
    const ControllerState& state = controller->states[static_cast<size_t>(m_state)];
    // A state without a clip leaves the bones as they stand.
    if (!state.clip) return;
    m_poseTargets.clear();
    for (const Ref<Node>& ref : Targets(m_state)) m_poseTargets.push_back(ref.get());
    state.clip->Apply(m_poseTargets, SampleTime(m_state, m_time), m_keyCursors[static_cast<size_t>(m_state)]);
}

void AnimationController::SampleFade() {
    // Both sides start from the pose captured when the fade began, so a bone that only one clip
    // drives blends between that pose and the clip. Captured at x 1 and driven to 3 by the new
    // clip alone, it stands at 1.5 at weight 0.25.
    m_fadePoseFrom.resize(m_fadeNodes.size());
    for (size_t i = 0; i < m_fadeNodes.size(); ++i)
        m_fadePoseFrom[i] = {m_fadeNodes[i].position, m_fadeNodes[i].rotation, m_fadeNodes[i].scale};
    m_fadePoseTo = m_fadePoseFrom;

    auto sample = [this](int stateIndex, float time, const std::vector<int>& slots, std::vector<NodePose>& pose) {
        const auto& clip = controller->states[static_cast<size_t>(stateIndex)].clip;
        if (!clip) return;
        const float t = SampleTime(stateIndex, time);
        std::vector<size_t>& cursors = m_keyCursors[static_cast<size_t>(stateIndex)];
        // Makes sure there is one cursor per channel before they are indexed; existing cursors
        // keep their values.
        cursors.resize(clip->channels.size());
        for (size_t c = 0; c < slots.size() && c < clip->channels.size(); ++c) {
            if (slots[c] < 0) continue;
            const AnimationChannel& channel = clip->channels[c];
            const glm::vec4 v = AnimationClip::SampleChannel(channel, t, cursors[c]);
            NodePose& p = pose[static_cast<size_t>(slots[c])];
            switch (channel.target) {
                case ChannelTarget::Translation:
                    p.position = glm::vec3(v);
                    break;
                case ChannelTarget::Rotation:
                    // The sampled vector keeps w last, while glm::quat takes it first. The blend
                    // below expects unit quaternions.
                    p.rotation = glm::normalize(glm::quat(v.w, v.x, v.y, v.z));
                    break;
                case ChannelTarget::Scale:
                    p.scale = glm::vec3(v);
                    break;
            }
        }
    };
    sample(m_fadeFrom, m_fadeFromTime, m_fadeFromSlots, m_fadePoseFrom);
    sample(m_state, m_time, m_fadeToSlots, m_fadePoseTo);

    // 0.1 s into a 0.4 s fade gives weight 0.25. The clamp matters when the time left over from a
    // finished clip exceeds the whole fade.
    const float w = std::clamp(m_fadeElapsed / m_fadeDuration, 0.0f, 1.0f);
    for (size_t i = 0; i < m_fadeNodes.size(); ++i) {
        const FadeNode& fade = m_fadeNodes[i];
        Node* node = fade.node.get();
        // The node may have been destroyed since the fade began.
        if (!node) continue;
        const NodePose& a = m_fadePoseFrom[i];
        const NodePose& b = m_fadePoseTo[i];
        if (fade.drivesPosition) node->SetLocalPosition(glm::mix(a.position, b.position, w));
        if (fade.drivesRotation) {
            // A quaternion and its negative are the same rotation; flipping the sign when the dot
            // product is negative makes the blend take the shorter arc.
            const glm::quat to = glm::dot(a.rotation, b.rotation) < 0.0f ? -b.rotation : b.rotation;
            node->SetLocalRotation(glm::slerp(a.rotation, to, w));  // normalised by the node
        }
        if (fade.drivesScale) node->SetLocalScale(glm::mix(a.scale, b.scale, w));
    }
}

void AnimationController::RunIkPass() {
    // Weights last for one pass only: a listener has to set them each time it is called, and
    // weights set outside the callback are cleared here before use. Positions and rotations
    // persist, but have no effect at weight zero.
    for (Goal& goal : m_goals) goal.positionWeight = goal.rotationWeight = 0.0f;
    for (Hint& hint : m_hints) hint.weight = 0.0f;
    m_lookAtWeight = 0.0f;

    // The listeners are looked up again whenever the object's components change. Listeners may add or remove
    // components while they run: the list is walked by index and each entry checked for life.
    if (!m_ikListenersKnown || m_ikListenersRevision != Owner().ComponentsRevision()) {
        m_ikListeners.clear();
        for (const auto& c : Owner().Components())
            if (auto* listener = dynamic_cast<IkListener*>(c.get())) m_ikListeners.push_back({c.get(), listener});
        m_ikListenersRevision = Owner().ComponentsRevision();
        m_ikListenersKnown = true;
    }
    for (size_t i = 0; i < m_ikListeners.size(); ++i) {
        Component* c = m_ikListeners[i].component.get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        m_ikListeners[i].listener->OnAnimatorIk(*this, 0);
    }

    // Goals are solved after all listeners have run, so where two of them set the same goal, the
    // later one wins.
    for (size_t g = 0; g < m_goals.size(); ++g) {
        const Goal& goal = m_goals[g];
        if (goal.positionWeight <= 0.0f && goal.rotationWeight <= 0.0f) continue;
        const Limb& limb = kLimbs[g];
        Node* upper = GetBoneTransform(limb.upper);
        Node* lower = GetBoneTransform(limb.lower);
        Node* end = GetBoneTransform(limb.end);
        if (!upper || !lower || !end) continue;
        // Position goes first: turning the upper and lower bones carries the end bone along, so
        // its world rotation would be lost if it were set before.
        if (goal.positionWeight > 0.0f) {
            const Hint& hint = m_hints[Index(limb.hint)];
            // Stays empty without a weighted hint. Otherwise it is a point between the joint's
            // present place and the hint, halfway at weight 0.5.
            std::optional<glm::vec3> bendToward;
            if (hint.weight > 0.0f)
                bendToward = glm::mix(lower->Position(), hint.position, std::min(hint.weight, 1.0f));
            SolveTwoBoneIk(*upper, *lower, *end, goal.position, bendToward, goal.positionWeight);
        }
        if (goal.rotationWeight > 0.0f)
            end->SetRotation(glm::slerp(end->Rotation(), goal.rotation, std::min(goal.rotationWeight, 1.0f)));
    }

    // Both weights must be above zero for the head to turn: 0.5 overall and 0.8 for the head give
    // 0.4.
    const float lookWeight = std::clamp(m_lookAtWeight * m_lookAtHeadWeight, 0.0f, 1.0f);
    if (lookWeight > 0.0f && m_headAxisKnown) {
        if (Node* head = GetBoneTransform(HumanBone::Head)) {
            const glm::vec3 toTarget = m_lookAtPosition - head->Position();
            // A target at the head itself has no direction, and normalizing a zero vector would
            // divide by zero.
            if (glm::length(toTarget) > 1e-6f) {
                // This is where the head looks after the clip has posed it. The full turn onto the
                // target is computed from there and only the weighted share applied: 50 degrees
                // off at weight 0.4 turns the head by 20.
                const glm::vec3 facing = head->Rotation() * m_headForwardLocal;
                const glm::quat turned =
                    glm::rotation(glm::normalize(facing), glm::normalize(toTarget)) * head->Rotation();
                head->SetRotation(glm::normalize(glm::slerp(head->Rotation(), turned, lookWeight)));
            }
        }
    }
}

// Lists clips in state order, each once even if several states share it; equality is by pointer.
std::vector<std::shared_ptr<const AnimationClip>> AnimationController::Clips() const {
    std::vector<std::shared_ptr<const AnimationClip>> clips;
    if (!controller) return clips;
    for (const ControllerState& state : controller->states)
        if (state.clip && std::find(clips.begin(), clips.end(), state.clip) == clips.end()) clips.push_back(state.clip);
    return clips;
}

// The goal setters only store values, in world space; bones move when RunIkPass reads them.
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
// The unnamed arguments are ignored, because only the head is turned.
void AnimationController::SetLookAtWeight(float weight, float, float headWeight, float, float) {
    m_lookAtWeight = std::clamp(weight, 0.0f, 1.0f);
    m_lookAtHeadWeight = std::clamp(headWeight, 0.0f, 1.0f);
}
// Returns the goal as last set, not where the limb actually is.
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
    // Until a new asset is bound, cached nodes belong to the old one, so nothing is trusted and
    // each call searches again.
    if (m_boundAsset != controller) m_bonesResolved.fill(false);
    // A node destroyed since then reads as null here and is looked up anew. A bone that was not
    // found is also searched for on every call.
    if (m_bonesResolved[i] && m_bones[i]) return m_bones[i].get();
    m_bones[i] = nullptr;
    m_bonesResolved[i] = m_boundAsset == controller;
    auto it = controller->humanBones.find(bone);
    if (it == controller->humanBones.end()) return nullptr;
    Node& self = GetNode();
    // The object itself may carry the bone's name, so it is tried before its descendants.
    Node* node = self.Owner().Name() == it->second ? &self : self.FindDeep(it->second);
    m_bones[i] = Ref<Node>(node);
    return node;
}

void AnimationController::OnEnable() {
    MediaSystem::Add(Engine::Current().GetSubsystem<AnimationSystem>().controllers, this);
}

void AnimationController::OnDisable() {
    // The subsystem may already be gone at this point, so it is looked up with a null check.
    if (auto* system = Engine::Current().FindSubsystem<AnimationSystem>())
        MediaSystem::Remove(system->controllers, this);
    // Like a fresh start: an object shown again begins in the default state, its parameters at their defaults.
    m_state = -1;
    m_time = 0.0f;
    m_fadeFrom = -1;
    std::fill(m_triggerSet.begin(), m_triggerSet.end(), false);
    // Only values of the bound asset are reset, since the two lists match in length only then; for
    // a replaced asset BindAsset rebuilds them anyway.
    if (controller && m_boundAsset == controller)
        for (size_t i = 0; i < m_parameters.size(); ++i) m_parameters[i] = controller->parameters[i].defaultValue;
}

}  // namespace engine
