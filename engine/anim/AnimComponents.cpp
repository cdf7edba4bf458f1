/*
 * Ties two animation components and their adjustable members to text names through
 * ComponentFields. Speed goes through its setter and getter, while the other entries point
 * straight at data members.
 */
#include "engine/anim/AnimComponents.h"

#include "engine/anim/AnimationController.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/resources/ComponentFields.h"

#include <array>
#include <utility>

namespace engine {

// Pairs each listed wrap mode with its text name; a mode added to the enum needs a pair here to
// have one.
template <>
struct EnumNames<AnimationWrapMode> {
    static constexpr std::array values{std::pair{AnimationWrapMode::Once, "Once"},
                                       std::pair{AnimationWrapMode::Loop, "Loop"},
                                       std::pair{AnimationWrapMode::ClampForever, "ClampForever"}};
};

void RegisterAnimComponents() {
    ComponentFields<AnimationController>("AnimationController")
        .Field("controller", &AnimationController::controller)
        .Field("ikPass", &AnimationController::ikPass)
        .Property("speed", &AnimationController::SetSpeed, &AnimationController::Speed);

    ComponentFields<AnimationPlayer>("AnimationPlayer")
        .Field("playAutomatically", &AnimationPlayer::playAutomatically)
        .Field("wrapMode", &AnimationPlayer::wrapMode);
}

}  // namespace engine
