/*
 * Runs an endless sequence of half-second scale tweens, each followed by a wait of the same length
 * so that the next starts as it ends.
 */
#include "game/ui/BuildTipScale.h"

#include "engine/tween/Tweens.h"

void BuildTipScale::OnStart() {
    engine::StartSequence(*this, Pulse());
}

engine::Sequence BuildTipScale::Pulse() {
    for (;;) {
        engine::Tweens::Scale(GetNode(), glm::vec3(1.2f), 0.5f);
        co_await engine::WaitSeconds(0.5f);
        engine::Tweens::Scale(GetNode(), glm::vec3(1.0f), 0.5f);
        co_await engine::WaitSeconds(0.5f);
    }
}
