#pragma once
// Timed sequences: C++20 coroutines that a component starts and that wait on the frame loop.
//
//     engine::Sequence Spawner::Coins() {
//         while (m_flowing) {
//             SpawnCoin();
//             co_await engine::WaitSeconds(0.1f);
//         }
//     }
//     engine::StartSequence(*this, Coins());          // runs up to its first wait before returning
//
// Rules:
// - A new sequence runs at once, inside StartSequence, up to its first wait.
// - Every sequence of a component ends (its frame is destroyed, it never resumes) when the component's object
//   becomes inactive in the hierarchy or the component is destroyed. Disabling only the component does not.
// - Starting one on a component whose object is inactive logs an error and does nothing.
// - An exception thrown inside a sequence is logged and ends that sequence; it never reaches the frame loop.
//   Thrown inside a nested sequence, it comes out of the parent's co_await, where it may be caught.
// - A wait never resumes in the frame in which it began, except WaitEndOfFrame, which resumes at the end of
//   that frame. Waits resume in FramePhase::Sequences (after OnUpdate), WaitEndOfFrame in FramePhase::EndOfFrame
//   (after OnLateUpdate and rendering, before destroyed objects go).
// - A sequence is lazy: made but never started or awaited, it never runs.
// - Parameters are copied into the sequence's frame, but a lambda's captures are not: they live in the lambda
//   object, which is usually gone after the first wait. Write sequences as member or free functions, or as
//   capture-less lambdas that take what they need as parameters.
//
// Awaitables:
//   co_await WaitSeconds(s);       game time (scaled); resumes on the first frame whose time is >= start + s
//   co_await WaitRealSeconds(s);   the same in real time, ignoring Time::timeScale
//   co_await WaitNextFrame();
//   co_await WaitEndOfFrame();
//   co_await WaitUntil(pred);      goes on at once when pred() is already true, else checks once a frame
//   co_await WaitWhile(pred);      the same with the test reversed
//   co_await Other();              runs the nested sequence at once and goes on when it has finished
#include "engine/sequence/Coroutine.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class Component;
class SequenceScheduler;
namespace detail {
struct SequenceTask;
}

class [[nodiscard]] Sequence {
public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        coro::coroutine_handle<> await_suspend(Handle self) noexcept {
            const coro::coroutine_handle<> parent = self.promise().continuation;
            return parent ? parent : coro::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::SequenceTask* task = nullptr;   // the started sequence this one runs in
        coro::coroutine_handle<> continuation;  // the parent awaiting this one, if nested
        std::exception_ptr error;               // thrown inside a nested sequence, for the parent

        Sequence get_return_object() noexcept { return Sequence(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept;
    };

    // Awaiting a sequence from another runs it at once, inside the parent's sequence.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        coro::coroutine_handle<> await_suspend(Handle parent) noexcept {
            child.promise().task = parent.promise().task;
            child.promise().continuation = parent;
            return child;
        }
        void await_resume() const {
            if (child && child.promise().error) std::rethrow_exception(child.promise().error);
        }
    };

    Sequence() = default;
    Sequence(Sequence&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            Reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    Awaiter operator co_await() & noexcept { return Awaiter{m_handle}; }
    Awaiter operator co_await() && noexcept { return Awaiter{m_handle}; }

    // Ran to its end (or ended by an exception).
    [[nodiscard]] bool Done() const { return !m_handle || m_handle.done(); }

private:
    friend class SequenceScheduler;
    explicit Sequence(Handle handle) : m_handle(handle) {}
    void Reset() {
        if (m_handle) std::exchange(m_handle, {}).destroy();
    }
    Handle m_handle;
};

namespace detail {

enum class WaitKind : std::uint8_t { None, NextFrame, Seconds, RealSeconds, EndOfFrame, Until, While };

// Parks the sequence that `leaf` belongs to on a wait; defined by the scheduler.
void BeginWait(Sequence::Handle leaf, WaitKind kind, float seconds, std::function<bool()> predicate);

// The waits' await_suspend stay out of line: clang 14 crashes at -O2 while splitting a coroutine whose branches
// await different waits once their inlined bodies have been merged.
template <WaitKind Kind>
struct TimedWait {
    explicit TimedWait(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    [[gnu::noinline]] void await_suspend(Sequence::Handle leaf) const { BeginWait(leaf, Kind, seconds, {}); }
    void await_resume() const noexcept {}
};

template <WaitKind Kind>
struct FrameWait {
    bool await_ready() const noexcept { return false; }
    [[gnu::noinline]] void await_suspend(Sequence::Handle leaf) const { BeginWait(leaf, Kind, 0.0f, {}); }
    void await_resume() const noexcept {}
};

template <bool GoOnWhen>
struct PredicateWait {
    explicit PredicateWait(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return !predicate || predicate() == GoOnWhen; }
    [[gnu::noinline]] void await_suspend(Sequence::Handle leaf) {
        BeginWait(leaf, GoOnWhen ? WaitKind::Until : WaitKind::While, 0.0f, std::move(predicate));
    }
    void await_resume() const noexcept {}
};

}  // namespace detail

using WaitSeconds = detail::TimedWait<detail::WaitKind::Seconds>;
using WaitRealSeconds = detail::TimedWait<detail::WaitKind::RealSeconds>;
using WaitNextFrame = detail::FrameWait<detail::WaitKind::NextFrame>;
using WaitEndOfFrame = detail::FrameWait<detail::WaitKind::EndOfFrame>;
using WaitUntil = detail::PredicateWait<true>;
using WaitWhile = detail::PredicateWait<false>;

// Names one started sequence. Safe to keep after it ended, or after its engine is gone.
struct SequenceHandle {
    std::uint64_t id = 0;  // 0: none

    // Started and not yet ended.
    [[nodiscard]] bool IsRunning() const;
    // Ends it now (a sequence that stops itself runs on to its next wait, and is destroyed there).
    void Stop() const;
};

// Starts `sequence` on `owner` and runs it to its first wait. Returns an empty handle when the owner's object
// is inactive (an error is logged); the handle of a sequence that ended before any wait is no longer running.
SequenceHandle StartSequence(Component& owner, Sequence sequence);
void StopSequence(SequenceHandle handle);
void StopAllSequences(Component& owner);

}  // namespace engine
