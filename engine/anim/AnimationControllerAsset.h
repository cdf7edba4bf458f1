#pragma once
// An animation controller asset (*.controller.json): parameters (triggers, bools, ints, floats), states,
// transitions with conditions, exit times and cross-fades, and a humanoid bone map. The format is described in
// docs/animation-controller.md.
#include "engine/anim/Humanoid.h"
#include "engine/media/AnimationClip.h"

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class ParameterType { Trigger, Bool, Int, Float };

// A bool, int or float parameter with the value a controller starts with. Triggers are kept apart, by name.
struct ControllerParameter {
    std::string name;
    ParameterType type = ParameterType::Bool;
    float defaultValue = 0.0f;  // bools as 0 or 1; ints are whole numbers
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct TransitionCondition {
    int parameter = -1;  // index into AnimationControllerAsset::parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
};

struct ControllerState {
    std::string name;
    std::string model;  // resource path of the model that holds the clip
    std::string clipName;
    std::shared_ptr<const AnimationClip> clip;  // nullptr when the model or clip is missing (an error was logged)
    float speed = 1.0f;
    bool loop = false;
    std::string next;           // the state to go to when a non-looping clip ends; empty: hold the last pose
    float nextDuration = 0.0f;  // seconds of cross-fade into `next`
};

struct ControllerTransition {
    std::string from;     // empty: from any state
    std::string trigger;  // empty: no trigger needed
    std::vector<TransitionCondition> conditions;
    std::optional<float> exitTime;  // the source's normalised time from which the transition may be taken
    float duration = 0.0f;          // seconds of cross-fade; 0 switches at once
    float offset = 0.0f;            // normalised time the target starts at
    std::string to;
};

class AnimationControllerAsset {
public:
    static constexpr std::array<std::string_view, 1> kExtensions{".controller.json"};
    // nullptr and one error line naming the file when the asset is malformed.
    static std::shared_ptr<AnimationControllerAsset> LoadFromFile(const std::filesystem::path& file);
    // The same from JSON text; `source` names it in error lines. Clips are loaded through Resources.
    static std::shared_ptr<AnimationControllerAsset> Parse(std::string_view json, std::string_view source);

    std::string name;
    std::vector<std::string> triggers;
    std::vector<ControllerParameter> parameters;
    std::vector<ControllerState> states;
    std::vector<ControllerTransition> transitions;
    std::string defaultState;
    std::map<HumanBone, std::string> humanBones;

    [[nodiscard]] int StateIndex(std::string_view stateName) const;
    [[nodiscard]] const ControllerState* FindState(std::string_view stateName) const;
    [[nodiscard]] bool HasTrigger(std::string_view trigger) const;
    // Index into `parameters`, or -1.
    [[nodiscard]] int ParameterIndex(std::string_view parameterName) const;
};

}  // namespace engine
