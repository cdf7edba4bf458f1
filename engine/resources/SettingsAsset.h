#pragma once
// A settings asset (*.asset.json): one JSON object of named values, read by key or into a plain struct.
//
//     auto settings = Resources::Load<SettingsAsset>("debug/debug_settings");
//     const bool enabled = settings->GetBool("isEnabled");
//     CommonSettings common;                        // a struct with engine::RecordFields<CommonSettings>
//     settings->Fill("common", common);
//
// Or as an asset type of its own: Resources::Load<RecordAsset<BuildConfig>>("BuildConfig")->value.
// A value of the wrong type is one error line naming the file and the key; the fallback is used.
#include "engine/resources/DataAsset.h"
#include "engine/resources/FieldCodec.h"
#include "engine/resources/SceneReader.h"

#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class SettingsAsset : public DataAsset {
public:
    static constexpr std::array<std::string_view, 1> kExtensions{".asset.json"};
    // nullptr after one error line when the file is unreadable, not JSON or not an object.
    static std::shared_ptr<SettingsAsset> LoadFromFile(const std::filesystem::path& file);

    SettingsAsset(nlohmann::json data, std::string file) : m_data(std::move(data)), m_file(std::move(file)) {
        const std::string name = std::filesystem::path(m_file).filename().string();
        SetName(name.substr(0, name.find('.')));
    }

    [[nodiscard]] const nlohmann::json& Data() const { return m_data; }
    // A copy's values can change (engine::Instantiate(*loaded) gives one); the loaded asset stays shared.
    [[nodiscard]] nlohmann::json& MutableData() { return m_data; }
    [[nodiscard]] std::shared_ptr<SettingsAsset> Clone() const { return std::make_shared<SettingsAsset>(*this); }
    [[nodiscard]] std::shared_ptr<DataAsset> CloneAsset() const override { return Clone(); }
    [[nodiscard]] const std::string& File() const { return m_file; }

    // Keys are top-level names, or JSON pointers when they begin with '/' ("/common/godMode").
    [[nodiscard]] bool Has(std::string_view key) const { return Find(key) != nullptr; }
    [[nodiscard]] bool GetBool(std::string_view key, bool fallback = false) const { return Get(key, fallback); }
    [[nodiscard]] int GetInt(std::string_view key, int fallback = 0) const { return Get(key, fallback); }
    [[nodiscard]] float GetFloat(std::string_view key, float fallback = 0.0f) const { return Get(key, fallback); }
    [[nodiscard]] std::string GetString(std::string_view key, std::string fallback = {}) const {
        return Get(key, std::move(fallback));
    }

    // Any type with a field codec: the value at `key`, or `fallback` when it is missing or malformed.
    template <typename T>
    [[nodiscard]] T Get(std::string_view key, T fallback = T{}) const {
        const nlohmann::json* value = Find(key);
        if (!value) return fallback;
        SceneReader reader(m_file);
        auto scope = EnterKey(reader, key);
        T read = fallback;
        return FieldCodec<T>::Read(*value, read, reader) ? read : fallback;
    }

    // Fills a record from the whole object: members that read are set, the others keep their values.
    // False after one error line per bad member or unknown key.
    template <typename T>
    requires Record<T>
    bool Fill(T& record) const {
        SceneReader reader(m_file);
        return ReadRecordMembers(m_data, record, reader, true);
    }
    // The same from the object at `key`; a missing key leaves the record as it is.
    template <typename T>
    requires Record<T>
    bool Fill(std::string_view key, T& record) const {
        const nlohmann::json* value = Find(key);
        if (!value) return true;
        SceneReader reader(m_file);
        auto scope = EnterKey(reader, key);
        return ReadRecordMembers(*value, record, reader, true);
    }

private:
    [[nodiscard]] const nlohmann::json* Find(std::string_view key) const;
    // Points the reader at `key` so messages name it.
    static SceneReader::Scope EnterKey(SceneReader& reader, std::string_view key);

    nlohmann::json m_data;
    std::string m_file;
};

// A record of type T read from a settings asset: Resources::Load<RecordAsset<BuildConfig>>("BuildConfig").
// Members the file leaves out (or gets wrong, with an error line) keep T's defaults.
template <typename T>
requires Record<T>
struct RecordAsset {
    static constexpr auto kExtensions = SettingsAsset::kExtensions;
    static std::shared_ptr<RecordAsset> LoadFromFile(const std::filesystem::path& file) {
        const auto settings = SettingsAsset::LoadFromFile(file);
        if (!settings) return nullptr;
        auto asset = std::make_shared<RecordAsset>();
        (void)settings->Fill(asset->value);
        return asset;
    }
    T value{};
};

}  // namespace engine
