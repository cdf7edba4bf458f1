#include "engine/resources/SceneManager.h"

#include "engine/core/Log.h"
#include "engine/resources/JsonFile.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneBuilder.h"
#include "engine/resources/SceneReader.h"

namespace engine {

SceneManager::SceneManager(Engine& engine) : m_engine(engine) {
    engine.Schedule(FramePhase::EndOfFrame, this);
}

void SceneManager::Tick(FramePhase) {
    // Loads asked for by the previous ones run next frame's end, in order.
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto& request : pending) Build(request.document, request.path, request.label, request.additive);
}

bool SceneManager::LoadScene(std::string_view path) {
    return Load(path, false);
}

bool SceneManager::LoadAdditive(std::string_view path) {
    return Load(path, true);
}

bool SceneManager::Load(std::string_view path, bool additive) {
    m_lastError.clear();
    std::string label;
    auto document = ReadScene(path, label);
    if (!document) return false;
    // Mid-frame, or from a hook of the scene being built: the caller may belong to the scene that would go.
    if (m_engine.InFrame() || m_building) {
        m_pending.push_back({std::string(path), std::move(label), std::move(*document), additive});
        return true;
    }
    return Build(*document, std::string(path), label, additive);
}

std::optional<nlohmann::json> SceneManager::ReadScene(std::string_view path, std::string& label) {
    const auto file = Resources::FindFile(path, kExtensions);
    if (!file) {
        m_lastError = fmt::format("no scene '{}' under {}", path, Resources::Root().generic_string());
        Log::Error("{}", m_lastError);
        return std::nullopt;
    }
    label = Resources::DisplayName(*file);
    return ReadJsonFile(*file, label, &m_lastError);
}

bool SceneManager::Build(const nlohmann::json& document, const std::string& path, const std::string& label,
                         bool additive) {
    m_lastError.clear();
    // The previous scene goes once the new one is built, and before the new one's hooks run.
    std::vector<Ref<SceneObject>> previous;
    if (!additive)
        for (SceneObject* root : m_engine.Roots())
            if (!root->SurvivesSceneChange()) previous.emplace_back(root);

    SceneReader reader(label);
    SceneBuilder builder(m_engine, reader);
    std::vector<Ref<SceneObject>> roots;
    m_building = true;
    m_engine.BeginBatch();
    const bool ok = builder.BuildScene(document, &roots);
    if (ok && !additive) {
        for (auto& root : previous)
            if (root) m_engine.DestroyImmediate(root.get());
        m_activeScene = path;
    }
    m_engine.EndBatch();
    m_building = false;
    if (!ok) {
        m_lastError = reader.FirstError();
        return false;
    }
    m_loadedRoots = std::move(roots);
    return true;
}

}  // namespace engine
