/*
 * Plays scripted input: the builder calls append actions to a queue for each pointer id, with one
 * more for the keys, and Poll runs the front action of each queue once. The queues advance side by
 * side, while the actions within one follow each other, at most one a poll. m_positions remembers
 * where each pointer is between actions, so moves and releases carry on from there. Timed actions
 * add Time::deltaTime on each poll, so Poll has to run once a frame for their durations to hold.
 */
#include "engine/input/ScriptedInputBackend.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace engine {

ScriptedInputBackend& ScriptedInputBackend::Queue(int track, Action action) {
    m_tracks[track].push_back(std::move(action));
    return *this;
}

ScriptedInputBackend& ScriptedInputBackend::Press(glm::vec2 position, int id) {
    return Queue(id, Action{.kind = Kind::Press, .path = {position}});
}
ScriptedInputBackend& ScriptedInputBackend::Release(int id) {
    return Queue(id, Action{.kind = Kind::Release});
}
ScriptedInputBackend& ScriptedInputBackend::Cancel(int id) {
    return Queue(id, Action{.kind = Kind::Cancel});
}
ScriptedInputBackend& ScriptedInputBackend::MoveTo(glm::vec2 position, float seconds, int id) {
    return Queue(id, Action{.kind = Kind::Move, .path = {position}, .seconds = seconds});
}
ScriptedInputBackend& ScriptedInputBackend::MoveToFrames(glm::vec2 position, int frames, int id) {
    // At least 1, because Step takes a frame count of 0 to mean a move timed in seconds.
    return Queue(id, Action{.kind = Kind::Move, .path = {position}, .frames = std::max(1, frames)});
}
ScriptedInputBackend& ScriptedInputBackend::MovePath(std::vector<glm::vec2> path, float seconds, int id) {
    // Step reads the front of the path, so an empty one must not be queued.
    if (path.empty()) return *this;
    return Queue(id, Action{.kind = Kind::Move, .path = std::move(path), .seconds = seconds});
}
// The press and the release arrive in two successive polls, as Step finishes one action at most.
ScriptedInputBackend& ScriptedInputBackend::Tap(glm::vec2 position, int id) {
    return Press(position, id).Release(id);
}
ScriptedInputBackend& ScriptedInputBackend::Drag(std::vector<glm::vec2> path, float seconds, int id) {
    if (path.empty()) {
        Log::Error("ScriptedInputBackend::Drag: empty path for pointer {}", id);
        return *this;
    }
    // Copied out before the path is moved into the action below.
    const glm::vec2 start = path.front();
    return Press(start, id).MovePath(std::move(path), seconds, id).Release(id);
}
ScriptedInputBackend& ScriptedInputBackend::Wait(float seconds, int id) {
    return Queue(id, Action{.kind = Kind::Wait, .seconds = seconds});
}
ScriptedInputBackend& ScriptedInputBackend::WaitFrames(int frames, int id) {
    if (frames <= 0) return *this;
    return Queue(id, Action{.kind = Kind::WaitFrames, .frames = frames});
}
ScriptedInputBackend& ScriptedInputBackend::KeyDown(KeyCode key) {
    // All keys share one track, so their events come one a poll, in the order queued.
    return Queue(kKeyTrack, Action{.kind = Kind::KeyDown, .key = key});
}
ScriptedInputBackend& ScriptedInputBackend::KeyUp(KeyCode key) {
    return Queue(kKeyTrack, Action{.kind = Kind::KeyUp, .key = key});
}
ScriptedInputBackend& ScriptedInputBackend::KeyPress(KeyCode key) {
    return KeyDown(key).KeyUp(key);
}

bool ScriptedInputBackend::IsIdle() const {
    // A finished track stays in the map with an empty queue, so the queues are tested and not the
    // map.
    return std::all_of(m_tracks.begin(), m_tracks.end(), [](const auto& track) { return track.second.empty(); });
}
bool ScriptedInputBackend::IsIdle(int id) const {
    auto it = m_tracks.find(id);
    return it == m_tracks.end() || it->second.empty();
}
void ScriptedInputBackend::Clear() {
    // Drops the pending actions but keeps m_positions; a pointer that is down gets no release
    // event.
    m_tracks.clear();
}

std::optional<glm::vec2> ScriptedInputBackend::PointerPosition(int id) const {
    auto it = m_positions.find(id);
    if (it == m_positions.end()) return std::nullopt;
    return it->second;
}

void ScriptedInputBackend::Poll(std::vector<InputEvent>& events) {
    for (auto& [track, actions] : m_tracks) Step(track, actions, events);
}

// Finds the point at fraction `t` of the path's length, so speed is even however the points are
// spaced. For (0,0), (10,0), (10,30) and t = 0.5, 20 of 40 units are due: 10 use up the first leg,
// and 10 of 30 on the second give (10,10).
glm::vec2 ScriptedInputBackend::AlongPath(const std::vector<glm::vec2>& path, float t) {
    if (path.size() == 1 || t <= 0.0f) return path.front();
    if (t >= 1.0f) return path.back();
    float total = 0.0f;
    for (size_t i = 1; i < path.size(); ++i) total += glm::distance(path[i - 1], path[i]);
    if (total <= 0.0f) return path.back();
    float left = t * total;
    for (size_t i = 1; i < path.size(); ++i) {
        const float length = glm::distance(path[i - 1], path[i]);
        // Repeated points make a leg of length 0, which must not be divided by.
        if (left <= length && length > 0.0f) return path[i - 1] + (path[i] - path[i - 1]) * (left / length);
        left -= length;
    }
    // Reached when rounding leaves a trace of distance after the last leg.
    return path.back();
}

void ScriptedInputBackend::Step(int track, std::deque<Action>& actions, std::vector<InputEvent>& events) {
    if (actions.empty()) return;
    Action& action = actions.front();
    using Type = InputEvent::Type;
    const float dt = Time::deltaTime;
    bool done = true;
    switch (action.kind) {
        case Kind::Press:
            m_positions[track] = action.path.front();
            events.push_back(
                InputEvent{.type = Type::PointerDown, .pointerId = track, .position = action.path.front()});
            break;
        case Kind::Release:
        case Kind::Cancel: {
            const glm::vec2 at = m_positions.contains(track) ? m_positions[track] : glm::vec2(0.0f);
            events.push_back(InputEvent{.type = action.kind == Kind::Release ? Type::PointerUp : Type::PointerCancel,
                                        .pointerId = track,
                                        .position = at});
            break;
        }
        case Kind::Move: {
            if (!action.started) {
                // The way starts where the pointer is now.
                const glm::vec2 from = m_positions.contains(track) ? m_positions[track] : action.path.front();
                // A lone target always needs a start in front of it; a longer path needs one only
                // if it begins elsewhere. This runs once per move, or the path would grow on each
                // poll.
                if (action.path.size() == 1 || action.path.front() != from)
                    action.path.insert(action.path.begin(), from);
                action.started = true;
            }
            // Stays 1 for a move with neither frames nor seconds, which arrives in a single poll.
            float t = 1.0f;
            if (action.frames > 0) {
                // Four frames give 0.25, 0.5, 0.75 and exactly 1.
                t = static_cast<float>(++action.framesDone) / static_cast<float>(action.frames);
            } else if (action.seconds > 0.0f) {
                action.elapsed += dt;
                t = std::min(1.0f, action.elapsed / action.seconds);
            }
            // Float steps may fall a hair short of the end on the frame that should reach it.
            if (action.frames == 0 && action.seconds > 0.0f && action.seconds - action.elapsed < 1e-5f) t = 1.0f;
            const glm::vec2 at = AlongPath(action.path, t);
            m_positions[track] = at;
            events.push_back(InputEvent{.type = Type::PointerMove, .pointerId = track, .position = at});
            done = t >= 1.0f;
            break;
        }
        case Kind::Wait:
            action.elapsed += dt;
            // Even a wait of 0 seconds uses up one poll. The tolerance keeps rounding in the
            // summed steps from costing an extra frame.
            done = action.seconds - action.elapsed < 1e-5f;
            break;
        case Kind::WaitFrames:
            done = ++action.framesDone >= action.frames;
            break;
        case Kind::KeyDown:
        case Kind::KeyUp:
            events.push_back(
                InputEvent{.type = action.kind == Kind::KeyDown ? Type::KeyDown : Type::KeyUp, .key = action.key});
            break;
    }
    // Comes last because `action` refers to the front element, which this destroys. The next
    // action waits for the next poll.
    if (done) actions.pop_front();
}

}  // namespace engine
