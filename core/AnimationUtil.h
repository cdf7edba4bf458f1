#pragma once
// Posing an object at one instant of a clip or a controller state, without letting it play on.
#include <string_view>

namespace engine {
class AnimationController;
class AnimationPlayer;
struct AnimationPlayerState;
}  // namespace engine

namespace core {

class AnimationUtil {
public:
    // The named clip's state, or the default clip's when the name is empty; nullptr when there is none.
    [[nodiscard]] static engine::AnimationPlayerState* GetAnimState(engine::AnimationPlayer& animation,
                                                                    std::string_view clipName = {});
    // Poses at `time` (seconds, or 0..1 when normalized); nothing when the state is missing.
    static void Sample(engine::AnimationPlayer& animation, float time, std::string_view clipName = {},
                       bool normalized = false);
    // Plays the state on layer 0 at that time and applies the pose at once.
    static void Sample(engine::AnimationController& controller, float time, std::string_view stateName,
                       bool normalized = false);
};

}  // namespace core
