#pragma once
// An animation controller asset (*.controller.json): trigger parameters, states, transitions on triggers
// and a humanoid bone map. The format is described in docs/animation-controller.md.
#include "engine/anim/Humanoid.h"
#include "engine/media/AnimationClip.h"

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ControllerState {
    std::string name;
    std::string model;  // resource path of the model that holds the clip
    std::string clipName;
    std::shared_ptr<const AnimationClip> clip;  // nullptr when the model or clip is missing (an error was logged)
    float speed = 1.0f;
    bool loop = false;
    std::string next;  // the state to go to when a non-looping clip ends; empty: hold the last pose
};

struct ControllerTransition {
    std::string from;  // empty: from any state
    std::string trigger;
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
    std::vector<ControllerState> states;
    std::vector<ControllerTransition> transitions;
    std::string defaultState;
    std::map<HumanBone, std::string> humanBones;

    [[nodiscard]] int StateIndex(std::string_view stateName) const;
    [[nodiscard]] const ControllerState* FindState(std::string_view stateName) const;
    [[nodiscard]] bool HasTrigger(std::string_view trigger) const;
};

}  // namespace engine
