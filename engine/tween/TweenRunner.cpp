#include "engine/tween/TweenRunner.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace engine {
namespace {

// Frames are float seconds; a wait of 0.5 s must end after 30 frames of 1/60 s however the sum rounds.
constexpr double kTimeTolerance = 1e-5;

// Serials are unique across engines, so a handle kept from an earlier engine never names a new tween.
std::uint64_t g_nextSerial = 0;

glm::quat ToQuat(const glm::vec4& v) {
    return glm::quat(v.w, v.x, v.y, v.z);
}
glm::vec4 FromQuat(const glm::quat& q) {
    return glm::vec4(q.x, q.y, q.z, q.w);
}

// What each kind reads at its start and writes on a step and at its end; free functions so they inline into
// the step.
void Capture(TweenRecord& record);
void Apply(TweenRecord& record, float eased);
void ApplyEnd(TweenRecord& record);

}  // namespace

namespace {

// Callbacks of released tweens, emptied, for the next tweens that need some (a coin's flight has its landing):
// a show starts and ends dozens of tweens a second. Per thread, as each engine's tweens are its thread's.
constexpr size_t kSpareCallbacks = 64;
thread_local std::vector<std::unique_ptr<TweenCallbacks>> t_spareCallbacks;

void GiveBack(std::unique_ptr<TweenCallbacks> callbacks) {
    if (!callbacks) return;
    *callbacks = TweenCallbacks{};  // what the functions held goes now, as it did when they were freed
    if (t_spareCallbacks.size() < kSpareCallbacks) t_spareCallbacks.push_back(std::move(callbacks));
}

}  // namespace

TweenCallbacks& TweenRecord::Callbacks() {
    if (callbacks) return *callbacks;
    if (t_spareCallbacks.empty()) {
        callbacks = std::make_unique<TweenCallbacks>();
    } else {
        callbacks = std::move(t_spareCallbacks.back());
        t_spareCallbacks.pop_back();
    }
    return *callbacks;
}

class TweenRunner::DeferAdds {
public:
    explicit DeferAdds(TweenRunner& runner) : m_runner(runner) { ++m_runner.m_deferDepth; }
    ~DeferAdds() {
        if (--m_runner.m_deferDepth == 0) m_runner.MergeIncoming();
    }
    DeferAdds(const DeferAdds&) = delete;
    DeferAdds& operator=(const DeferAdds&) = delete;

private:
    TweenRunner& m_runner;
};

TweenRunner::TweenRunner(Engine& engine) : m_engine(engine) {
    engine.Schedule(FramePhase::Tweens, this);
}

TweenRunner::~TweenRunner() {
    m_engine.Unschedule(this);
}

TweenRunner* TweenRunner::Current() {
    return Engine::HasCurrent() ? Engine::Current().FindSubsystem<TweenRunner>() : nullptr;
}

Tween TweenRunner::Start(TweenRecord record) {
    record.bornFrame = Time::frameCount;
    record.state = TweenRecord::State::Running;
    std::uint32_t slot;
    if (m_freeSlots.empty()) {
        slot = static_cast<std::uint32_t>(m_slots.size());
        m_slots.emplace_back();
    } else {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    }
    const std::uint64_t serial = ++g_nextSerial;
    record.slot = slot;
    const bool incoming = m_deferDepth > 0;
    auto& list = incoming ? m_incoming : m_records;
    m_slots[slot] = Slot{serial, static_cast<std::uint32_t>(list.size()), incoming};
    const bool atOnce = record.duration <= 0.0f;
    list.push_back(std::move(record));

    if (atOnce) {
        DeferAdds defer(*this);
        TweenRecord& placed = incoming ? m_incoming[m_slots[slot].index] : m_records[m_slots[slot].index];
        Capture(placed);
        Finish(placed, TweenRecord::State::EndedAtStart);
    }
    return Tween(slot, serial);
}

TweenRecord* TweenRunner::Find(std::uint32_t slot, std::uint64_t serial) {
    if (serial == 0 || slot >= m_slots.size() || m_slots[slot].serial != serial) return nullptr;
    const Slot& s = m_slots[slot];
    return s.incoming ? &m_incoming[s.index] : &m_records[s.index];
}

size_t TweenRunner::RunningCount() const {
    size_t count = 0;
    for (const auto* list : {&m_records, &m_incoming})
        for (const TweenRecord& r : *list)
            if (r.state == TweenRecord::State::Running && !r.life.Gone()) ++count;
    return count;
}

namespace {

// Most steps are of a coin's kind (TweenRecord::plainMove) and short of their end: Advance's arithmetic for
// exactly that case, without its general bookkeeping; false (nothing done) for a step that ends the move.
[[gnu::always_inline]] inline bool StepPlainMove(TweenRecord& r, float dt) {
    const double t = r.elapsed + dt;
    const double duration = r.duration;
    if (t < 0.0 || t >= duration - kTimeTolerance) return false;
    r.elapsed = t;
    const float progress = t <= 0.0 ? 0.0f : std::min(1.0f, static_cast<float>(t / duration));
    r.node->SetLocalPosition(glm::vec3(r.from) + (glm::vec3(r.to) - glm::vec3(r.from)) * progress);
    return true;
}

}  // namespace

void TweenRunner::Tick(FramePhase) {
    const int frame = Time::frameCount;
    const float scaled = Time::deltaTime;
    const float unscaled = Time::unscaledDeltaTime;
    {
        DeferAdds defer(*this);
        const size_t count = m_records.size();
        for (size_t i = 0; i < count; ++i) {
            TweenRecord& record = m_records[i];
            if (record.state != TweenRecord::State::Running || record.bornFrame == frame) continue;
            if (record.life.Gone()) {
                // The target is gone: stop without a word and without callbacks.
                record.state = TweenRecord::State::Ended;
                m_ended.push_back(record.slot);
                continue;
            }
            const float dt = record.ignoreTimeScale ? unscaled : scaled;
            if (!record.plainMove || !StepPlainMove(record, dt)) Advance(record, dt);
        }
    }
    ReleaseEnded();
}

void TweenRunner::Advance(TweenRecord& r, float dt) {
    r.elapsed += dt;
    const double t = r.elapsed - r.delay;
    if (t < -kTimeTolerance) return;
    if (!r.started) Capture(r);
    if (r.duration <= 0.0f) {
        Finish(r, TweenRecord::State::Ended);
        return;
    }
    const double duration = r.duration;
    double local = t - static_cast<double>(r.loop) * duration;
    if (local >= duration - kTimeTolerance) {
        // The loops this frame finished, counted at once: a frame longer than many loops of a very short tween
        // takes one step, not one per loop.
        const double finished = std::max(1.0, std::floor((local + kTimeTolerance) / duration));
        const int room = std::numeric_limits<int>::max() - r.loop;
        const int count = finished >= room ? room : static_cast<int>(finished);
        if (r.loops >= 0 && static_cast<long long>(r.loop) + count >= r.loops) {
            Finish(r, TweenRecord::State::Ended);
            return;
        }
        r.loop += count;
        local -= count * duration;
    }
    float progress = local <= 0.0 ? 0.0f : std::min(1.0f, static_cast<float>(local / duration));
    if (r.loopType == LoopType::Yoyo && (r.loop & 1)) progress = 1.0f - progress;
    Apply(r, r.curve ? r.curve(progress) : progress);
    // Apply may have run a setter that killed this tween.
    if (r.hasOnUpdate && r.state == TweenRecord::State::Running) r.callbacks->onUpdate();
}

namespace {

void Capture(TweenRecord& r) {
    r.started = true;
    r.RefreshPlainMove();
    switch (r.kind) {
        case TweenKind::Position:
            r.from = glm::vec4(r.node->Position(), 0.0f);
            break;
        case TweenKind::LocalPosition:
            r.from = glm::vec4(r.node->LocalPosition(), 0.0f);
            break;
        case TweenKind::LocalX:
            r.from.x = r.node->LocalPosition().x;
            break;
        case TweenKind::LocalScale:
            r.from = glm::vec4(r.node->LocalScale(), 0.0f);
            break;
        case TweenKind::LocalRotation: {
            // q and -q are the same turn; start from the one nearer the target so the blend takes the short way.
            glm::quat from = r.node->LocalRotation();
            if (glm::dot(from, ToQuat(r.to)) < 0.0f) from = -from;
            r.from = FromQuat(from);
            break;
        }
        case TweenKind::Float:
            r.from.x = r.callbacks->getValue();
            break;
        case TweenKind::Value:
        case TweenKind::Delay:
            break;
    }
}

void Apply(TweenRecord& r, float eased) {
    switch (r.kind) {
        case TweenKind::Position:
            r.node->SetPosition(glm::vec3(r.from) + (glm::vec3(r.to) - glm::vec3(r.from)) * eased);
            break;
        case TweenKind::LocalPosition:
            r.node->SetLocalPosition(glm::vec3(r.from) + (glm::vec3(r.to) - glm::vec3(r.from)) * eased);
            break;
        case TweenKind::LocalX: {
            glm::vec3 position = r.node->LocalPosition();
            position.x = r.from.x + (r.to.x - r.from.x) * eased;
            r.node->SetLocalPosition(position);
            break;
        }
        case TweenKind::LocalScale:
            r.node->SetLocalScale(glm::vec3(r.from) + (glm::vec3(r.to) - glm::vec3(r.from)) * eased);
            break;
        case TweenKind::LocalRotation:
            r.node->SetLocalRotation(glm::slerp(ToQuat(r.from), ToQuat(r.to), eased));
            break;
        case TweenKind::Float:
        case TweenKind::Value:
            r.callbacks->setValue(r.from.x + (r.to.x - r.from.x) * eased);
            break;
        case TweenKind::Delay:
            break;
    }
}

void ApplyEnd(TweenRecord& r) {
    // A yoyo with an even number of loops comes home to where it started.
    const bool backHome = r.loopType == LoopType::Yoyo && r.loops > 0 && r.loops % 2 == 0 && r.duration > 0.0f;
    const glm::vec4& end = backHome ? r.from : r.to;
    switch (r.kind) {
        case TweenKind::Position:
            r.node->SetPosition(glm::vec3(end));
            break;
        case TweenKind::LocalPosition:
            r.node->SetLocalPosition(glm::vec3(end));
            break;
        case TweenKind::LocalX: {
            glm::vec3 position = r.node->LocalPosition();
            position.x = end.x;
            r.node->SetLocalPosition(position);
            break;
        }
        case TweenKind::LocalScale:
            r.node->SetLocalScale(glm::vec3(end));
            break;
        case TweenKind::LocalRotation:
            r.node->SetLocalRotation(ToQuat(end));
            break;
        case TweenKind::Float:
        case TweenKind::Value:
            r.callbacks->setValue(end.x);
            break;
        case TweenKind::Delay:
            break;
    }
}

}  // namespace

void TweenRunner::Finish(TweenRecord& r, TweenRecord::State state) {
    ApplyEnd(r);
    r.state = state;
    m_ended.push_back(r.slot);
    // The callbacks stay allocated until the record is released after the frame's tween step: one of them may be
    // running further up the stack (a tween killed with complete from its own OnUpdate). The record may move
    // once they run; it is not touched again.
    TweenCallbacks* callbacks = r.callbacks.get();
    if (!callbacks) return;
    if (callbacks->onUpdate && r.kind != TweenKind::Delay) callbacks->onUpdate();
    if (callbacks->action) callbacks->action();
    if (callbacks->onComplete) callbacks->onComplete();
}

void TweenRunner::Kill(TweenRecord& record, bool complete) {
    if (record.state != TweenRecord::State::Running) return;
    if (!complete || record.life.Gone()) {
        record.state = TweenRecord::State::Ended;
        m_ended.push_back(record.slot);
        return;
    }
    DeferAdds defer(*this);
    if (!record.started) Capture(record);
    Finish(record, TweenRecord::State::Ended);
}

template <typename Match>
int TweenRunner::KillMatching(Match match, bool complete) {
    DeferAdds defer(*this);
    int killed = 0;
    // Indices up to the sizes at the start: OnComplete may add tweens, which wait in m_incoming meanwhile and
    // are not killed by this call.
    const size_t sizes[2] = {m_records.size(), m_incoming.size()};
    std::vector<TweenRecord>* lists[2] = {&m_records, &m_incoming};
    for (int l = 0; l < 2; ++l) {
        for (size_t i = 0; i < sizes[l]; ++i) {
            TweenRecord& record = (*lists[l])[i];
            if (record.state != TweenRecord::State::Running || !match(record)) continue;
            if (record.life.Gone()) continue;
            Kill(record, complete);
            ++killed;
        }
    }
    return killed;
}

int TweenRunner::KillTweensOf(const SceneObject& object, bool complete) {
    return KillMatching([&](const TweenRecord& r) { return r.owner == &object; }, complete);
}

int TweenRunner::KillTweensOf(const Component& component, bool complete) {
    return KillMatching([&](const TweenRecord& r) { return r.target == &component; }, complete);
}

void TweenRunner::MergeIncoming() {
    if (m_incoming.empty()) return;
    // Moving records out may run nothing, so m_incoming cannot grow while it is emptied.
    for (TweenRecord& record : m_incoming) {
        m_slots[record.slot].index = static_cast<std::uint32_t>(m_records.size());
        m_slots[record.slot].incoming = false;
        m_records.push_back(std::move(record));
    }
    m_incoming.clear();
}

void TweenRunner::ReleaseEnded() {
    if (m_deferDepth > 0) return;
    if (m_ended.empty()) {
        // Released records also go once a second has passed without another tween ending, so a runner that
        // went quiet does not keep stepping over them.
        if (m_released == 0 || ++m_quietSteps < kQuietSteps) return;
        Squeeze();
        return;
    }
    m_quietSteps = 0;
    // Ended tweens give back their slots and callbacks now; their records stay where they are (a tween ending
    // does not move every younger one) until they make up a quarter of the array.
    for (const std::uint32_t slot : m_ended) {
        TweenRecord& record = m_records[m_slots[slot].index];
        m_slots[slot] = Slot{};
        m_freeSlots.push_back(slot);
        record.state = TweenRecord::State::Released;
        GiveBack(std::move(record.callbacks));
        record.life = {};
        ++m_released;
    }
    m_ended.clear();
    if (m_released * 4 >= m_records.size()) Squeeze();
}

void TweenRunner::Squeeze() {
    m_released = 0;
    m_quietSteps = 0;
    size_t write = 0;
    for (size_t read = 0; read < m_records.size(); ++read) {
        TweenRecord& record = m_records[read];
        if (record.state == TweenRecord::State::Released) continue;
        if (write != read) m_records[write] = std::move(record);
        m_slots[m_records[write].slot].index = static_cast<std::uint32_t>(write);
        ++write;
    }
    m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(write), m_records.end());
}

}  // namespace engine
