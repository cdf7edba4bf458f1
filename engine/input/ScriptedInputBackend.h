#pragma once
// Replays timed pointer and key actions: tests, the autoplay bot and replays drive the game through it.
//
// Every pointer id has its own track of actions; the tracks run side by side, each action after the previous
// one of its track. Keys share one track of their own. Timing is in frames or in seconds of game time
// (Time::deltaTime of the frame, so a paused game does not advance timed actions):
//   Press, Release, Cancel, KeyDown, KeyUp  take one frame: they happen on the frame they are reached;
//   WaitFrames(n)                           takes n frames;
//   Wait(s)                                 takes the frames until s seconds have passed, counting its first;
//   MoveTo(p, s), MovePath(path, s)         move every frame, reaching the end on the frame s seconds have
//                                           passed (s = 0: one frame);
//   Tap(p)                                  Press, then Release on the next frame;
//   Drag(path, s)                           Press at path[0], MovePath over s seconds, Release.
// So a Tap queued before a frame is down on that frame, held until, and up on, the next one.
// Pointer -1 is the mouse (left button), 0.. are fingers.
#include "engine/input/InputEvent.h"

#include <glm/vec2.hpp>

#include <climits>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace engine {

class ScriptedInputBackend : public InputBackend {
public:
    static constexpr int kMouse = Input::kMousePointerId;

    ScriptedInputBackend& Press(glm::vec2 position, int id = kMouse);
    ScriptedInputBackend& Release(int id = kMouse);
    ScriptedInputBackend& Cancel(int id);
    ScriptedInputBackend& MoveTo(glm::vec2 position, float seconds, int id = kMouse);
    ScriptedInputBackend& MoveToFrames(glm::vec2 position, int frames, int id = kMouse);
    ScriptedInputBackend& MovePath(std::vector<glm::vec2> path, float seconds, int id = kMouse);
    ScriptedInputBackend& Tap(glm::vec2 position, int id = kMouse);
    ScriptedInputBackend& Drag(std::vector<glm::vec2> path, float seconds, int id = kMouse);
    ScriptedInputBackend& Wait(float seconds, int id = kMouse);
    ScriptedInputBackend& WaitFrames(int frames, int id = kMouse);
    ScriptedInputBackend& KeyDown(KeyCode key);
    ScriptedInputBackend& KeyUp(KeyCode key);
    // Down, then up on the next frame.
    ScriptedInputBackend& KeyPress(KeyCode key);

    // No action is waiting or running on any track (pointers may still be held).
    [[nodiscard]] bool IsIdle() const;
    [[nodiscard]] bool IsIdle(int id) const;
    // Drops every queued action; held pointers stay held until released.
    void Clear();
    // Where the script last put pointer `id`, if it has used it.
    [[nodiscard]] std::optional<glm::vec2> PointerPosition(int id) const;

    void Poll(std::vector<InputEvent>& events) override;

private:
    static constexpr int kKeyTrack = INT_MIN;
    struct Action {
        enum class Kind { Press, Release, Cancel, Move, Wait, WaitFrames, KeyDown, KeyUp } kind;
        std::vector<glm::vec2> path;  // Press: one point; Move: the way, the pointer's position put first
        float seconds = 0.0f;
        int frames = 0;
        KeyCode key = KeyCode::None;
        // Progress of a running action.
        float elapsed = 0.0f;
        int framesDone = 0;
        bool started = false;
    };
    using Kind = Action::Kind;

    ScriptedInputBackend& Queue(int track, Action action);
    // Runs the track's frame; returns the events it made.
    void Step(int track, std::deque<Action>& actions, std::vector<InputEvent>& events);
    [[nodiscard]] static glm::vec2 AlongPath(const std::vector<glm::vec2>& path, float t);

    std::map<int, std::deque<Action>> m_tracks;
    std::map<int, glm::vec2> m_positions;
};

}  // namespace engine
