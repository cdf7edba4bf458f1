#pragma once
// Runs the started sequences: resumes them in FramePhase::Sequences (and FramePhase::EndOfFrame for
// WaitEndOfFrame), ends them with their component's object. Reached through StartSequence & co in
// Sequence.h; tests may ask it how many sequences run.
#include "engine/core/Engine.h"
#include "engine/sequence/Sequence.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

namespace detail {

// One started sequence with the nested sequences it awaits.
struct SequenceTask {
    std::uint64_t id = 0;
    SequenceScheduler* scheduler = nullptr;
    Ref<Component> owner;
    const Component* ownerKey = nullptr;  // identity only, for StopAll after the component is gone
    Sequence root;
    coro::coroutine_handle<> leaf;  // the innermost sequence, parked on the wait below
    WaitKind wait = WaitKind::None;
    int waitFrame = 0;                 // frame in which the wait began
    double until = 0.0;                // Seconds, RealSeconds: the clock value to reach
    std::uint64_t endOfFramePass = 0;  // EndOfFrame: the pass count when the wait began
    std::function<bool()> predicate;   // Until, While
    bool running = false;              // inside resume(): ending it now would destroy a running frame
    bool stopRequested = false;
    bool ended = false;
};

}  // namespace detail

class SequenceScheduler : public Subsystem {
public:
    explicit SequenceScheduler(Engine& engine);
    ~SequenceScheduler() override;
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;

    void Tick(FramePhase phase) override;

    SequenceHandle Start(Component& owner, Sequence sequence);
    void Stop(SequenceHandle handle);
    void StopAll(const Component& owner);
    [[nodiscard]] bool IsRunning(SequenceHandle handle) const;
    // Sequences running, on one component or on all.
    [[nodiscard]] size_t RunningCount(const Component* owner = nullptr) const;

    void BeginWait(detail::SequenceTask& task, coro::coroutine_handle<> leaf, detail::WaitKind kind, float seconds,
                   std::function<bool()> predicate);

    // The scheduler of the current engine, or null when none was made.
    [[nodiscard]] static SequenceScheduler* Current();

private:
    void OnComponentGone(Component& component);
    void Sync();
    bool Ready(detail::SequenceTask& task);
    void Resume(detail::SequenceTask& task);
    void End(detail::SequenceTask& task);
    void Compact();

    Engine& m_engine;
    std::vector<std::unique_ptr<detail::SequenceTask>> m_tasks;
    size_t m_live = 0;
    int m_resumeDepth = 0;
    int m_frame = 0;
    // The scheduler's own clocks, summed in double from each frame's delta: a float running total would let
    // 30 frames of 1/60 s fall short of 0.5 s.
    double m_scaled = 0.0;
    double m_real = 0.0;
    std::uint64_t m_endOfFramePass = 0;
};

}  // namespace engine
