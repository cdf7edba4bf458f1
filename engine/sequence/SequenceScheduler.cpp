/*
 * Keeps each started coroutine in a task list and resumes its innermost handle once the recorded
 * wait is due. A start runs through Start and Resume to the first co_await, whose awaiter calls
 * BeginWait to write the wait into the task; later ticks ask Ready and call Resume again.
 * Stopping, finishing and losing the owner all go through End, which marks the task and destroys
 * its frame, while Compact drops the entry later. Code run by a sequence can re-enter these
 * methods, so tasks sit behind pointers and are erased only when no resume is on the stack.
 */
#include "engine/sequence/SequenceScheduler.h"

#include <algorithm>
#include <string>

namespace engine {
namespace {

// Tolerance on time waits, far below any frame's length.
constexpr double kTimeTolerance = 1e-5;

// Ids are unique across engines, so a handle kept from an earlier engine never names a new sequence.
std::uint64_t g_nextId = 0;

std::string OwnerName(const detail::SequenceTask* task) {
    if (task && task->owner) return task->owner->Name();
    return "a destroyed component";
}

std::string Describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an unknown exception";
    }
}

}  // namespace

// A started sequence has no continuation, so its exception is logged and swallowed here; the
// coroutine then reaches its final suspend, and Resume sees the root done and ends the task.
void Sequence::promise_type::unhandled_exception() noexcept {
    if (continuation) {
        // Nested: the parent's co_await throws it again.
        error = std::current_exception();
        return;
    }
    Log::Error("a sequence on {} ended with an exception: {}", OwnerName(task), Describe(std::current_exception()));
}

void detail::BeginWait(Sequence::Handle leaf, WaitKind kind, float seconds, std::function<bool()> predicate) {
    SequenceTask* task = leaf.promise().task;
    task->scheduler->BeginWait(*task, leaf, kind, seconds, std::move(predicate));
}

SequenceScheduler::SequenceScheduler(Engine& engine) : m_engine(engine), m_frame(Time::frameCount) {
    engine.Schedule(FramePhase::Sequences, this);
    engine.Schedule(FramePhase::EndOfFrame, this);
    engine.componentDeactivated.Add(this, &SequenceScheduler::OnComponentGone);
    engine.componentDestroyed.Add(this, &SequenceScheduler::OnComponentGone);
}

SequenceScheduler::~SequenceScheduler() {
    m_engine.componentDeactivated.RemoveOwner(this);
    m_engine.componentDestroyed.RemoveOwner(this);
    m_engine.Unschedule(this);
    // The size is read again on each pass because End runs destructors of frame locals, which may
    // add tasks. Stop and StopAll loop by index for the same reason.
    for (size_t i = 0; i < m_tasks.size(); ++i) End(*m_tasks[i]);
}

SequenceScheduler* SequenceScheduler::Current() {
    return Engine::HasCurrent() ? Engine::Current().FindSubsystem<SequenceScheduler>() : nullptr;
}

// Advances both clocks at most once per frame, from whichever of Tick, Start or BeginWait comes
// first. Without this, a wait begun before the frame's first tick would measure from the previous
// frame's clock and end one delta early.
void SequenceScheduler::Sync() {
    if (Time::frameCount == m_frame) return;
    m_frame = Time::frameCount;
    m_scaled += Time::deltaTime;
    m_real += Time::unscaledDeltaTime;
}

SequenceHandle SequenceScheduler::Start(Component& owner, Sequence sequence) {
    if (!owner.Owner().ActiveInHierarchy()) {
        Log::Error("StartSequence: {} is inactive; the sequence does not run", owner.Name());
        return {};
    }
    // An empty or finished sequence gives an empty handle without logging.
    if (!sequence.m_handle || sequence.m_handle.done()) return {};
    Sync();
    auto task = std::make_unique<detail::SequenceTask>();
    task->id = ++g_nextId;
    task->scheduler = this;
    task->owner = Ref<Component>(&owner);
    task->ownerKey = &owner;
    task->leaf = sequence.m_handle;
    // Must be set before the first resume: BeginWait finds the task through the promise, and
    // nested sequences copy the pointer from their parent.
    sequence.m_handle.promise().task = task.get();
    task->root = std::move(sequence);
    // Refers to the heap object, so it stays valid when the resumed body starts more sequences and
    // the vector grows.
    detail::SequenceTask& started = *task;
    m_tasks.push_back(std::move(task));
    ++m_live;
    const SequenceHandle handle{started.id};
    Resume(started);
    return handle;
}

void SequenceScheduler::BeginWait(detail::SequenceTask& task, coro::coroutine_handle<> leaf, detail::WaitKind kind,
                                  float seconds, std::function<bool()> predicate) {
    Sync();
    task.leaf = leaf;
    task.wait = kind;
    task.waitFrame = Time::frameCount;
    // A negative time counts as zero, which still waits for the next frame. With m_scaled at 2.0,
    // WaitSeconds(0.5f) sets until to 2.5.
    const double span = std::max(0.0f, seconds);
    if (kind == detail::WaitKind::Seconds) task.until = m_scaled + span;
    if (kind == detail::WaitKind::RealSeconds) task.until = m_real + span;
    // A wait begun in OnUpdate at pass 7 stores 7; the end-of-frame tick raises the count to 8 and
    // resumes it in the same frame. One begun during that tick stores 8 and waits for the next.
    task.endOfFramePass = m_endOfFramePass;
    task.predicate = std::move(predicate);
}

void SequenceScheduler::Tick(FramePhase phase) {
    Sync();
    const bool endOfFrame = phase == FramePhase::EndOfFrame;
    if (endOfFrame) ++m_endOfFramePass;
    // Sequences started while this runs were already run to their first wait; they are not looked at again.
    const size_t count = m_tasks.size();
    for (size_t i = 0; i < count; ++i) {
        detail::SequenceTask& task = *m_tasks[i];
        // A running task can be met here if its own body causes a tick; resuming a coroutine that
        // is not suspended is undefined.
        if (task.ended || task.running) continue;
        if (endOfFrame != (task.wait == detail::WaitKind::EndOfFrame)) continue;
        if (Ready(task)) Resume(task);
    }
    Compact();
}

bool SequenceScheduler::Ready(detail::SequenceTask& task) {
    using detail::WaitKind;
    if (task.wait == WaitKind::EndOfFrame) return task.endOfFramePass < m_endOfFramePass;
    if (task.waitFrame >= Time::frameCount) return false;
    switch (task.wait) {
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Seconds:
            return m_scaled >= task.until - kTimeTolerance;
        case WaitKind::RealSeconds:
            return m_real >= task.until - kTimeTolerance;
        case WaitKind::Until:
        case WaitKind::While: {
            bool result = false;
            // The predicate may stop its own sequence. Marked as running, End only records the
            // request instead of clearing the std::function being executed; the stop is carried
            // out after the call.
            task.running = true;
            try {
                result = task.predicate() == (task.wait == WaitKind::Until);
            } catch (...) {
                Log::Error("a sequence on {} ended with an exception: {}", OwnerName(&task),
                           Describe(std::current_exception()));
                task.stopRequested = true;
            }
            task.running = false;
            if (task.stopRequested) End(task);
            // The predicate can be satisfied and still have stopped the sequence, so both are
            // checked before Resume touches the frame.
            return result && !task.ended;
        }
        case WaitKind::None:
        case WaitKind::EndOfFrame:
            return false;
    }
    return false;
}

void SequenceScheduler::Resume(detail::SequenceTask& task) {
    // Cleared before resuming, because the body may record its next wait inside resume() and
    // clearing afterwards would erase it.
    task.wait = detail::WaitKind::None;
    task.predicate = nullptr;
    task.running = true;
    ++m_resumeDepth;
    task.leaf.resume();
    --m_resumeDepth;
    task.running = false;
    // Tests the root, not the leaf: a finished nested sequence passes control straight to its
    // parent within the same resume() call.
    if (task.stopRequested || task.root.Done()) End(task);
}

void SequenceScheduler::End(detail::SequenceTask& task) {
    if (task.ended) return;
    if (task.running) {
        task.stopRequested = true;
        return;
    }
    // Set before the frame is destroyed, so a destructor that stops this sequence again returns
    // early and m_live drops only once.
    task.ended = true;
    --m_live;
    task.predicate = nullptr;
    // Destroying the frame runs the destructors of its locals, which may start or stop other sequences;
    // the task stays in the list (ended) until the next compaction.
    Sequence frame = std::move(task.root);
}

void SequenceScheduler::Stop(SequenceHandle handle) {
    if (handle.id == 0) return;
    for (size_t i = 0; i < m_tasks.size(); ++i) {
        if (m_tasks[i]->id == handle.id) {
            End(*m_tasks[i]);
            return;
        }
    }
}

void SequenceScheduler::StopAll(const Component& owner) {
    for (size_t i = 0; i < m_tasks.size(); ++i)
        if (m_tasks[i]->ownerKey == &owner) End(*m_tasks[i]);
}

void SequenceScheduler::OnComponentGone(Component& component) {
    // Skips the list scan for every deactivated or destroyed component while no sequence is live.
    if (m_live > 0) StopAll(component);
}

bool SequenceScheduler::IsRunning(SequenceHandle handle) const {
    if (handle.id == 0) return false;
    // A sequence that stopped itself reports false at once, though its body still runs on to its
    // next wait.
    for (const auto& task : m_tasks)
        if (task->id == handle.id) return !task->ended && !task->stopRequested;
    return false;
}

size_t SequenceScheduler::RunningCount(const Component* owner) const {
    size_t count = 0;
    for (const auto& task : m_tasks)
        if (!task->ended && !task->stopRequested && (!owner || task->ownerKey == owner)) ++count;
    return count;
}

void SequenceScheduler::Compact() {
    // Erasing during a resume would free the task that Resume still uses and shift the indices of
    // loops further up the stack.
    if (m_resumeDepth > 0) return;
    std::erase_if(m_tasks, [](const std::unique_ptr<detail::SequenceTask>& t) { return t->ended; });
}

bool SequenceHandle::IsRunning() const {
    const SequenceScheduler* scheduler = SequenceScheduler::Current();
    return scheduler && scheduler->IsRunning(*this);
}

void SequenceHandle::Stop() const {
    if (SequenceScheduler* scheduler = SequenceScheduler::Current()) scheduler->Stop(*this);
}

SequenceHandle StartSequence(Component& owner, Sequence sequence) {
    return Engine::Current().GetSubsystem<SequenceScheduler>().Start(owner, std::move(sequence));
}

void StopSequence(SequenceHandle handle) {
    handle.Stop();
}

void StopAllSequences(Component& owner) {
    if (SequenceScheduler* scheduler = SequenceScheduler::Current()) scheduler->StopAll(owner);
}

}  // namespace engine
