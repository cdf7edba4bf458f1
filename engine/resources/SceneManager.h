#pragma once
// Loads scenes (*.scene.json under the assets root) into the engine:
//     engine.GetSubsystem<SceneManager>().LoadScene("scenes/Game");
//
// The file's objects are made inside one batch, so every active object's OnCreate and OnEnable run in file
// order before any OnStart (which comes on the next frame). The roots of the previous scene that do not survive
// scene changes are destroyed once the new scene is built; a file that fails to load leaves the current scene
// as it is. Called during a frame (or from a hook of a scene being loaded), the load happens at the end of the
// frame, so a component that asks for a new scene is not destroyed under its own feet.
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneManager final : public Subsystem {
public:
    static constexpr std::array<std::string_view, 1> kExtensions{".scene.json"};

    explicit SceneManager(Engine& engine);
    void Tick(FramePhase phase) override;

    // Replaces the current scene with the one at `path` ("scenes/Game"). False with LastError() set (the same
    // line that was logged) when the file is missing or has a fault. During a frame only the file's presence and
    // syntax are checked here; the rest happens at the end of the frame.
    bool LoadScene(std::string_view path);
    // Adds the file's objects to the current scene.
    bool LoadAdditive(std::string_view path);

    // The path of the last scene loaded with LoadScene, empty before.
    [[nodiscard]] const std::string& ActiveScene() const { return m_activeScene; }
    // The roots the last load made.
    [[nodiscard]] const std::vector<Ref<SceneObject>>& LoadedRoots() const { return m_loadedRoots; }
    [[nodiscard]] const std::string& LastError() const { return m_lastError; }

private:
    // A load asked for during a frame, done at its end.
    struct Pending {
        std::string path;
        std::string label;
        nlohmann::json document;
        bool additive;
    };
    bool Load(std::string_view path, bool additive);
    std::optional<nlohmann::json> ReadScene(std::string_view path, std::string& label);
    bool Build(const nlohmann::json& document, const std::string& path, const std::string& label, bool additive);

    Engine& m_engine;
    std::string m_activeScene;
    std::string m_lastError;
    std::vector<Ref<SceneObject>> m_loadedRoots;
    std::vector<Pending> m_pending;
    bool m_building = false;
};

}  // namespace engine
