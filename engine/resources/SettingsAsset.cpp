/*
 * Loads a settings file into a shared asset and finds values by top-level name or, after a leading
 * '/', by JSON pointer, with EnterKey making the same choice as Find so that messages name the
 * value that was looked up.
 */
#include "engine/resources/SettingsAsset.h"

#include "engine/core/Log.h"
#include "engine/resources/JsonFile.h"
#include "engine/resources/Resources.h"

namespace engine {

std::shared_ptr<SettingsAsset> SettingsAsset::LoadFromFile(const std::filesystem::path& file) {
    const std::string label = Resources::DisplayName(file);
    auto document = ReadJsonFile(file, label);
    if (!document) return nullptr;
    if (!document->is_object()) {
        Log::Error("{}: a settings asset is one JSON object of named values", label);
        return nullptr;
    }
    return std::make_shared<SettingsAsset>(std::move(*document), label);
}

const nlohmann::json* SettingsAsset::Find(std::string_view key) const {
    if (key.starts_with('/')) {
        // Parsing throws on a malformed pointer, such as one with a '~' not followed by 0 or 1;
        // that counts as a missing key.
        try {
            const nlohmann::json::json_pointer pointer{std::string(key)};
            return m_data.contains(pointer) ? &m_data.at(pointer) : nullptr;
        } catch (const nlohmann::json::exception&) {
            return nullptr;
        }
    }
    const auto it = m_data.find(key);
    return it == m_data.end() ? nullptr : &*it;
}

SceneReader::Scope SettingsAsset::EnterKey(SceneReader& reader, std::string_view key) {
    return key.starts_with('/') ? reader.EnterPointer(key) : reader.Enter(key);
}

}  // namespace engine
