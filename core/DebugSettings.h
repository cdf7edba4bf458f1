#pragma once
// Development switches in one data asset ("debug/debug_settings"): a master switch and a list of modules, each
// with its own settings record, read by the module's class. Everything reads false while the master switch is off.
//
//     if (core::CommonDebugData::InGodMode()) ...
#include "core/Singleton.h"
#include "engine/resources/DataAsset.h"

#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace core {

// A module of the debug settings: one settings record.
class ModuleDebugData : public engine::DataAsset {
public:
    struct SettingsBase {
        virtual ~SettingsBase() = default;
    };
    // Reads the module's settings from its object in the asset; false after one error line per bad value.
    virtual bool ReadSettings(const nlohmann::json& settings, const std::string& file) = 0;

    using Factory = std::function<std::shared_ptr<ModuleDebugData>()>;
    // The module classes a settings file may list, by their simple names.
    static void RegisterType(const std::string& name, Factory factory);
    [[nodiscard]] static std::shared_ptr<ModuleDebugData> Make(const std::string& name);
};

// A switch meant for the development editor only; the same shape.
class EditorOnlyDebugData : public ModuleDebugData {};

class DebugSettings;

// A module class TData with its settings record TSettings.
template <typename TData, typename TSettings, typename TBase = ModuleDebugData>
class ModuleDebugDataOf : public TBase {
public:
    TSettings settings;

    // The settings of the module in use (found once, then kept), or null when the asset has no such module.
    static const TSettings* SettingsInstance();
    // Looks the module up again on the next read (after the settings asset was replaced).
    static void ReleaseSettingsInstance() { settingsInstance = nullptr; }

    [[nodiscard]] std::shared_ptr<engine::DataAsset> CloneAsset() const override {
        return std::make_shared<TData>(static_cast<const TData&>(*this));
    }

private:
    inline static const TSettings* settingsInstance = nullptr;
};

class DebugSettingsSingletonProvider;

class DebugSettings : public ScriptableSingleton<DebugSettings, DebugSettingsSingletonProvider> {
public:
    static constexpr const char* RESOURCE_PATH = "debug/debug_settings";

    // Reads the master switch and the module lists; a module of an unknown class is one error line and left out.
    static std::shared_ptr<DebugSettings> LoadFromFile(const std::filesystem::path& file);

    [[nodiscard]] bool IsEnabled() const { return isEnabled; }
    void SetIsEnabled(bool enabled) { isEnabled = enabled; }
    [[nodiscard]] const std::vector<std::shared_ptr<ModuleDebugData>>& ModuleDatas() const { return moduleDatas; }
    [[nodiscard]] const std::vector<std::shared_ptr<ModuleDebugData>>& EditorOnlyDatas() const {
        return editorOnlyDatas;
    }

    template <typename T>
    [[nodiscard]] T* GetModuleData() {
        return Find<T>(moduleDatas, _moduleDataDic);
    }
    template <typename T>
    [[nodiscard]] T* GetEditorData() {
        return Find<T>(editorOnlyDatas, _editorDataDic);
    }

    bool isEnabled = false;
    std::vector<std::shared_ptr<ModuleDebugData>> moduleDatas;
    std::vector<std::shared_ptr<ModuleDebugData>> editorOnlyDatas;

private:
    using Dictionary = std::map<std::string, ModuleDebugData*>;
    template <typename T>
    T* Find(const std::vector<std::shared_ptr<ModuleDebugData>>& list, std::unique_ptr<Dictionary>& dictionary) {
        // Built once; when two modules share a class, the first one listed wins.
        if (!dictionary) {
            dictionary = std::make_unique<Dictionary>();
            for (const auto& module : list) {
                if (!module) continue;
                const ModuleDebugData& held = *module;
                dictionary->try_emplace(SimpleName(typeid(held)), module.get());
            }
        }
        const auto found = dictionary->find(SimpleName(typeid(T)));
        return found == dictionary->end() ? nullptr : dynamic_cast<T*>(found->second);
    }

    std::unique_ptr<Dictionary> _moduleDataDic;
    std::unique_ptr<Dictionary> _editorDataDic;

public:
    DebugSettings() = default;
    // A copy builds its own dictionaries.
    DebugSettings(const DebugSettings& other)
        : ScriptableSingleton(other),
          isEnabled(other.isEnabled),
          moduleDatas(other.moduleDatas),
          editorOnlyDatas(other.editorOnlyDatas) {}
};

class DebugSettingsSingletonProvider : public ScriptableResourceSingletonProvider<DebugSettings> {
public:
    [[nodiscard]] std::string SingletonResourcePath() const override { return DebugSettings::RESOURCE_PATH; }
};

template <typename TData>
class ModuleDebugDataProvider : public ISingletonProvider<TData> {
public:
    std::shared_ptr<TData> ProvideSingleton() override {
        DebugSettings* settings = DebugSettings::Instance();
        TData* module = settings ? settings->GetModuleData<TData>() : nullptr;
        // The asset owns its modules: the container only refers to it.
        return module ? std::shared_ptr<TData>(std::shared_ptr<void>(), module) : nullptr;
    }
};

template <typename TData>
class EditorOnlyDebugDataProvider : public ISingletonProvider<TData> {
public:
    std::shared_ptr<TData> ProvideSingleton() override {
        DebugSettings* settings = DebugSettings::Instance();
        TData* module = settings ? settings->GetEditorData<TData>() : nullptr;
        return module ? std::shared_ptr<TData>(std::shared_ptr<void>(), module) : nullptr;
    }
};

template <typename TData, typename TSettings, typename TBase>
const TSettings* ModuleDebugDataOf<TData, TSettings, TBase>::SettingsInstance() {
    if (settingsInstance) return settingsInstance;
    TData* module = nullptr;
    if constexpr (std::is_base_of_v<EditorOnlyDebugData, TData>)
        module = SingletonUtil::Create<TData, EditorOnlyDebugDataProvider<TData>>();
    else
        module = SingletonUtil::Create<TData, ModuleDebugDataProvider<TData>>();
    if (module) settingsInstance = &module->settings;
    return settingsInstance;
}

struct CommonDebugDataSettings : ModuleDebugData::SettingsBase {
    bool godMode = false;
    bool m_IsSkipRVPopupEnabled = false;
    bool m_IsFpsHudEnable = false;
    glm::vec2 m_FPSHudStartPos{0.0f, 0.0f};
    bool m_IsNotificationTestModeEnabled = false;
    bool m_IsSkipInterstitialEnabled = false;
    bool m_IsDebugStoreMode = false;
    bool m_IsFlurryLogEnabled = false;
    bool m_IsDebugLogEnabled = false;

    [[nodiscard]] bool GodMode() const { return godMode; }
    [[nodiscard]] bool IsSkipRVPopupEnabled() const { return m_IsSkipRVPopupEnabled; }
    [[nodiscard]] bool IsFpsHudEnable() const { return m_IsFpsHudEnable; }
    [[nodiscard]] glm::vec2 FPSHudStartPos() const { return m_FPSHudStartPos; }
    [[nodiscard]] bool IsNotificationTestModeEnabled() const { return m_IsNotificationTestModeEnabled; }
    [[nodiscard]] bool IsSkipInterstitialEnabled() const { return m_IsSkipInterstitialEnabled; }
    [[nodiscard]] bool IsDebugStoreMode() const { return m_IsDebugStoreMode; }
    [[nodiscard]] bool IsFlurryLogEnabled() const { return m_IsFlurryLogEnabled; }
    [[nodiscard]] bool IsDebugLogEnabled() const { return m_IsDebugLogEnabled; }
};

// The common switches of a development build.
class CommonDebugData : public ModuleDebugDataOf<CommonDebugData, CommonDebugDataSettings> {
public:
    using Settings = CommonDebugDataSettings;

    bool ReadSettings(const nlohmann::json& json, const std::string& file) override;

    [[nodiscard]] static bool InGodMode();
    [[nodiscard]] static bool SkipRVPopupEnabled();
    [[nodiscard]] static bool FpsHUDEable();
    [[nodiscard]] static glm::vec2 FpsStartPos();
    [[nodiscard]] static bool NotificationTestModeEnabled();
    [[nodiscard]] static bool SkipInterstitialEnabled();
    [[nodiscard]] static bool DebugStoreMode();
    [[nodiscard]] static bool FlurryEnableEnabled();
    [[nodiscard]] static bool DebugLogEnabled();
};

}  // namespace core
