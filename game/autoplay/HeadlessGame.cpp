/*
 * Builds the game around a scripted pointer and steps it by fixed frames. The constructor sets up
 * what the game reads globally (data directory, preferences, random seed, clock, asset root,
 * current SDK) before the scene loads, and the destructor takes the engine, the SDK and the
 * preferences down in the opposite order.
 */
#include "game/autoplay/HeadlessGame.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneManager.h"
#include "game/GameComponents.h"
#include "game/autoplay/ReplayRun.h"

HeadlessGame::HeadlessGame(const std::filesystem::path& assets, const std::filesystem::path& dataDir,
                           std::uint64_t seed) {
    engine::Platform::SetDataDirOverride(dataDir.string());
    engine::OpenPrefs(dataDir);
    engine::Random::Seed(seed);
    engine::Time::Reset();
    engine::Resources::SetRoot(assets);
    m_sdk = std::make_unique<engine::sdk::SandboxSdk>(dataDir);
    engine::sdk::SetCurrent(m_sdk.get());
    m_engine = std::make_unique<engine::Engine>();
    RegisterGameComponents();
    auto& input = m_engine->GetSubsystem<engine::InputSystem>();
    m_pointer = &input.AddBackend(std::make_unique<engine::ScriptedInputBackend>());
    // Recording starts before LoadScene, so the header holds the store as the scene finds it. If
    // Start fails, the game still plays, but onEnd is not called.
    if (onEnd) {
        m_recording = std::make_unique<RunRecording>();
        if (!m_recording->Start(dataDir / "headless.replay", {seed, "scenes/Game", std::nullopt, assets}, input, *m_sdk,
                                nullptr))
            m_recording.reset();
    }
    m_loaded = m_engine->GetSubsystem<engine::SceneManager>().LoadScene("scenes/Game");
}

HeadlessGame::~HeadlessGame() {
    // The game is dropped, not quit: its replay ends at its last frame, like a killed run's.
    if (m_recording) {
        // Stop lets go of the engine's input system, so it has to run before the engine is
        // destroyed.
        m_recording->Stop();
        onEnd(m_recording->Path());
    }
    m_engine.reset();
    engine::sdk::SetCurrent(nullptr);
    m_sdk.reset();
    engine::ClosePrefs();
}

void HeadlessGame::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        m_engine->Step(kFrame);
        // The SDK ticks before the recording closes the frame, so analytics lines written by the
        // tick belong to that frame.
        m_sdk->Tick(kFrame);
        if (m_recording) m_recording->AfterFrame();
    }
}
