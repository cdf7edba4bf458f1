#pragma once
// The subsystem that advances every tween and delayed call, in FramePhase::Tweens.
//
// Tweens are kept in one contiguous array and stepped in creation order, so when two tweens drive the same
// value the younger one writes last. A tween made during a frame takes its first step in the next frame: a
// delayed call of 0.5 s made before the first frame fires on frame 30 at 1/60 s a frame.
#include "engine/core/Engine.h"
#include "engine/tween/InlineFunction.h"
#include "engine/tween/Tween.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

enum class TweenKind : std::uint8_t {
    Position,       // world position of a node
    LocalPosition,  // local position of a node
    LocalX,         // local X of a node only
    LocalScale,
    LocalRotation,  // local rotation, the short way round
    Float,          // a float read and written through a getter and a setter
    Value,          // a float handed to a callback
    Delay,          // nothing moves; the action runs at the end
};

// What only some tweens have; kept out of the array so the per-frame walk stays small.
// The two called on every step come first.
struct TweenCallbacks {
    InlineFunction<void(float)> setValue;  // Float and Value
    InlineFunction<void()> onUpdate;
    InlineFunction<float()> getValue;  // Float: reads the start value
    InlineFunction<void()> action;     // Delay
    InlineFunction<void()> onComplete;
};

struct TweenRecord {
    // Released: ended, its slot given back and what it held let go; it waits in the array to be squeezed out.
    enum class State : std::uint8_t { Running, Ended, EndedAtStart, Released };

    Node* node = nullptr;                       // the moved node of node kinds
    LifeId life;                                // the target's life; empty for tweens without a target
    const SceneObject* owner = nullptr;         // the target's object, for KillTweensOf
    const void* target = nullptr;               // the node or component itself
    std::unique_ptr<TweenCallbacks> callbacks;  // null when there are none
    glm::vec4 from{0.0f};                       // vec3, quaternion (x, y, z, w) or float in x
    glm::vec4 to{0.0f};
    double elapsed = 0.0;  // seconds advanced so far, delay included
    float delay = 0.0f;
    float duration = 0.0f;
    EaseCurve curve = nullptr;  // null: linear
    int loops = 1;              // -1: for ever
    int loop = 0;               // the loop running now
    int bornFrame = 0;
    std::uint32_t slot = 0;
    TweenKind kind = TweenKind::Value;
    LoopType loopType = LoopType::Restart;
    State state = State::Running;
    bool ignoreTimeScale = false;
    bool started = false;      // the start value has been read
    bool hasOnUpdate = false;  // callbacks->onUpdate is set (a step need not look at the callbacks otherwise)
    // A started local move of one run with no delay, ease or update call (most of a show's steps are a coin's):
    // stepped without the general bookkeeping. Kept up to date by RefreshPlainMove().
    bool plainMove = false;

    TweenCallbacks& Callbacks();
    // To be called whenever what plainMove depends on changes (the start, an option set on the handle).
    void RefreshPlainMove() {
        plainMove = kind == TweenKind::LocalPosition && started && loops == 1 && loop == 0 && delay == 0.0f && !curve &&
                    !hasOnUpdate && duration > 0.0f;
    }
};

class TweenRunner : public Subsystem {
public:
    explicit TweenRunner(Engine& engine);
    ~TweenRunner() override;
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    void Tick(FramePhase phase) override;

    // Takes a filled record and returns its handle. A zero-length tween ends here, at once.
    Tween Start(TweenRecord record);

    // Tweens whose target is this object (its node or one of its components), or this component.
    int KillTweensOf(const SceneObject& object, bool complete);
    int KillTweensOf(const Component& component, bool complete);

    [[nodiscard]] TweenRecord* Find(std::uint32_t slot, std::uint64_t serial);
    void Kill(TweenRecord& record, bool complete);
    // Tweens still running, for tests and tools.
    [[nodiscard]] size_t RunningCount() const;

    // The runner of the current engine, or null when there is no engine or no tween was ever made.
    [[nodiscard]] static TweenRunner* Current();

private:
    struct Slot {
        std::uint64_t serial = 0;  // 0: free
        std::uint32_t index = 0;
        bool incoming = false;  // index is into m_incoming
    };
    // While callbacks may run, new tweens wait in m_incoming so the array they live in never moves.
    class DeferAdds;

    void Advance(TweenRecord& record, float dt);
    void Finish(TweenRecord& record, TweenRecord::State state);
    template <typename Match>
    int KillMatching(Match match, bool complete);
    void MergeIncoming();
    void ReleaseEnded();
    void Squeeze();  // drops the released records

    Engine& m_engine;
    std::vector<TweenRecord> m_records;
    std::vector<TweenRecord> m_incoming;
    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_freeSlots;
    int m_deferDepth = 0;
    std::vector<std::uint32_t> m_ended;  // slots of the records that ended and are not released yet
    size_t m_released = 0;               // released records still in m_records
    static constexpr int kQuietSteps = 60;
    int m_quietSteps = 0;  // steps since a tween last ended
};

}  // namespace engine
