#pragma once
// Ready-made timed sequences, each calling an optional action once its wait is over:
//     engine::StartSequence(*this, core::WaitUtil::WaitForTime(2.0f, [this] { Show(); }));
#include "engine/sequence/Sequence.h"

#include <functional>
#include <utility>

namespace core {

class WaitUtil {
public:
    using Action = std::function<void()>;

    // Game time (scaled) / real time.
    static engine::Sequence WaitForTime(float seconds, Action action = {});
    static engine::Sequence WaitForRealTime(float seconds, Action action = {});
    // The end of the frame, frameCount times; zero or fewer run the action at once, inside the start.
    static engine::Sequence WaitForFrame(int frameCount, Action action = {});
    static engine::Sequence WaitWhile(std::function<bool()> predicate, Action action = {});
    static engine::Sequence WaitUntil(std::function<bool()> predicate, Action action = {});
    // Runs a nested sequence or an engine wait, then the action.
    template <typename Wait>
    static engine::Sequence WaitForYield(Wait wait, Action action = {}) {
        co_await std::move(wait);
        if (action) action();
    }
};

}  // namespace core
