/*
 * Wraps engine waits in coroutines that suspend first and run an optional callback after resuming.
 * Parameters are taken by value so that they live in the coroutine's frame across the suspension,
 * and an empty action simply lets the sequence end.
 */
#include "core/WaitUtil.h"

namespace core {

engine::Sequence WaitUtil::WaitForTime(float seconds, Action action) {
    co_await engine::WaitSeconds(seconds);
    if (action) action();
}

engine::Sequence WaitUtil::WaitForRealTime(float seconds, Action action) {
    co_await engine::WaitRealSeconds(seconds);
    if (action) action();
}

engine::Sequence WaitUtil::WaitForFrame(int frameCount, Action action) {
    for (int i = 0; i < frameCount; ++i) co_await engine::WaitEndOfFrame();
    if (action) action();
}

engine::Sequence WaitUtil::WaitWhile(std::function<bool()> predicate, Action action) {
    co_await engine::WaitWhile(std::move(predicate));
    if (action) action();
}

engine::Sequence WaitUtil::WaitUntil(std::function<bool()> predicate, Action action) {
    co_await engine::WaitUntil(std::move(predicate));
    if (action) action();
}

}  // namespace core
