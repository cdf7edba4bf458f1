#pragma once
// The game scene running with no window and no renderer, stepped by hand at 1/60 s: the autoplay benchmarks,
// the end-to-end tests and tools use it. Progress, the analytics log and the SDK's sandbox live in `dataDir`.
#include "engine/core/Engine.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/sdk/SandboxSdk.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

class RunRecording;

class HeadlessGame {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    HeadlessGame(const std::filesystem::path& assets, const std::filesystem::path& dataDir, std::uint64_t seed);
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // The game scene loaded (false after its error line).
    [[nodiscard]] bool Loaded() const { return m_loaded; }
    void Step(int frames = 1);
    // Steps until `done` holds or `seconds` of game time have passed; true when it held.
    template <typename Predicate>
    bool StepUntil(Predicate done, float seconds) {
        for (int frames = static_cast<int>(seconds / kFrame) + 1; frames > 0; --frames) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    // Set (tests set it): every game records what it plays into `dataDir`/headless.replay and hands the file to
    // this when it ends, so that a failing test can keep the replay of what it played.
    static inline std::function<void(const std::filesystem::path& replay)> onEnd;

    [[nodiscard]] engine::Engine& GetEngine() { return *m_engine; }
    [[nodiscard]] engine::ScriptedInputBackend& Pointer() { return *m_pointer; }

private:
    std::unique_ptr<engine::sdk::SandboxSdk> m_sdk;
    std::unique_ptr<engine::Engine> m_engine;
    engine::ScriptedInputBackend* m_pointer = nullptr;
    std::unique_ptr<RunRecording> m_recording;
    bool m_loaded = false;
};
