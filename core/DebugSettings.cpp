/*
 * Builds a DebugSettings from a JSON document and answers the switch queries from the loaded
 * result. LoadFromFile reads the master switch, then passes each of the two lists to ReadModules,
 * which makes a module from its class name through a shared factory table and lets it read its own
 * "settings" object. A class therefore has to be registered before a file that lists it is loaded.
 * The boolean queries all go through Switch, which needs the master switch on, the module present
 * and the flag set.
 */
#include "core/DebugSettings.h"

#include "engine/core/Log.h"
#include "engine/resources/JsonFile.h"
#include "engine/resources/Resources.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace core {

namespace {

// The table is built on the first call, so RegisterType also works from a static initializer in
// another source file, whatever order those run in.
std::map<std::string, ModuleDebugData::Factory>& Factories() {
    static std::map<std::string, ModuleDebugData::Factory> factories{
        {"CommonDebugData", [] { return std::make_shared<CommonDebugData>(); }}};
    return factories;
}

// One flag of a module's settings; a value of another kind is one error line and the flag keeps its default.
void ReadBool(const nlohmann::json& json, const char* key, bool& flag, const std::string& file, bool& ok) {
    // An absent key is no error: the flag keeps its value and `ok` is left alone.
    if (!json.contains(key)) return;
    if (json[key].is_boolean()) {
        flag = json[key].get<bool>();
    } else {
        engine::Log::Error("{}: {} is not true or false", file, key);
        // `ok` is only ever lowered here, so a good value read later cannot hide an earlier bad
        // one.
        ok = false;
    }
}

// Modules keep the order of the file, which matters because DebugSettings::Find takes the first of
// two with the same class. A `list` that is not an array gives an empty result without an error
// line.
std::vector<std::shared_ptr<ModuleDebugData>> ReadModules(const nlohmann::json& list, const char* key,
                                                          const std::string& file) {
    std::vector<std::shared_ptr<ModuleDebugData>> modules;
    if (!list.is_array()) return modules;
    for (const auto& entry : list) {
        // The object check comes first because value() throws on any other kind of JSON.
        const std::string type = entry.is_object() ? entry.value("type", "") : "";
        auto module = ModuleDebugData::Make(type);
        if (!module) {
            engine::Log::Error("{}: {} lists a module of unknown class '{}'; left out", file, key, type);
            continue;
        }
        module->SetName(type);
        // The result is dropped on purpose: a module with a bad value stays listed. With
        // {"godMode": true, "m_IsDebugLogEnabled": 1}, god mode is on, the debug log stays off and
        // one error line is written.
        if (entry.contains("settings")) (void)module->ReadSettings(entry["settings"], file);
        modules.push_back(std::move(module));
    }
    return modules;
}

}  // namespace

// Registering a name again replaces its factory.
void ModuleDebugData::RegisterType(const std::string& name, Factory factory) {
    Factories()[name] = std::move(factory);
}

std::shared_ptr<ModuleDebugData> ModuleDebugData::Make(const std::string& name) {
    const auto found = Factories().find(name);
    return found == Factories().end() ? nullptr : found->second();
}

std::shared_ptr<DebugSettings> DebugSettings::LoadFromFile(const std::filesystem::path& file) {
    const std::string label = engine::Resources::DisplayName(file);
    const auto parsed = engine::ReadJsonFile(file, label);
    if (!parsed) return nullptr;
    const nlohmann::json& document = *parsed;
    if (!document.is_object()) {
        engine::Log::FileFault(engine::LogLevel::Error, label, "", "expected a JSON object");
        return nullptr;
    }
    auto settings = std::make_shared<DebugSettings>();
    // The name ends at the first dot: "debug_settings.json" gives "debug_settings", "a.b.json"
    // gives "a". Without a dot, find() returns npos and substr() keeps the whole name.
    settings->SetName(file.filename().string().substr(0, file.filename().string().find('.')));
    // Without this key the master switch stays off, and so does every switch behind it.
    if (document.contains("isEnabled")) {
        if (document["isEnabled"].is_boolean())
            settings->isEnabled = document["isEnabled"].get<bool>();
        else
            engine::Log::Error("{}: isEnabled is not true or false", label);
    }
    settings->moduleDatas = ReadModules(document.value("moduleDatas", nlohmann::json::array()), "moduleDatas", label);
    settings->editorOnlyDatas =
        ReadModules(document.value("editorOnlyDatas", nlohmann::json::array()), "editorOnlyDatas", label);
    return settings;
}

// Reading goes on past a bad value, so one load reports them all. Anything but an object is
// refused with every default kept.
bool CommonDebugData::ReadSettings(const nlohmann::json& json, const std::string& file) {
    bool ok = true;
    if (!json.is_object()) return false;
    ReadBool(json, "godMode", settings.godMode, file, ok);
    ReadBool(json, "m_IsSkipRVPopupEnabled", settings.m_IsSkipRVPopupEnabled, file, ok);
    ReadBool(json, "m_IsFpsHudEnable", settings.m_IsFpsHudEnable, file, ok);
    ReadBool(json, "m_IsNotificationTestModeEnabled", settings.m_IsNotificationTestModeEnabled, file, ok);
    ReadBool(json, "m_IsSkipInterstitialEnabled", settings.m_IsSkipInterstitialEnabled, file, ok);
    ReadBool(json, "m_IsDebugStoreMode", settings.m_IsDebugStoreMode, file, ok);
    ReadBool(json, "m_IsFlurryLogEnabled", settings.m_IsFlurryLogEnabled, file, ok);
    ReadBool(json, "m_IsDebugLogEnabled", settings.m_IsDebugLogEnabled, file, ok);
    if (json.contains("m_FPSHudStartPos")) {
        const auto& pos = json["m_FPSHudStartPos"];
        // Whole numbers pass too: [10, 20.5] is accepted, while [10] is logged and leaves the
        // position as it was.
        if (pos.is_array() && pos.size() == 2 && pos[0].is_number() && pos[1].is_number()) {
            settings.m_FPSHudStartPos = {pos[0].get<float>(), pos[1].get<float>()};
        } else {
            engine::Log::Error("{}: m_FPSHudStartPos is not [x, y]", file);
            ok = false;
        }
    }
    return ok;
}

namespace {
// The master switch first: with it off, the module is not even looked up.
template <bool CommonDebugDataSettings::*Flag>
bool Switch() {
    // The master switch is read on every call, so changing it at run time takes effect at once,
    // whereas SettingsInstance keeps the module it found.
    DebugSettings* settings = DebugSettings::Instance();
    if (!settings || !settings->isEnabled) return false;
    const CommonDebugDataSettings* module = CommonDebugData::SettingsInstance();
    return module && module->*Flag;
}
}  // namespace

bool CommonDebugData::InGodMode() {
    return Switch<&CommonDebugDataSettings::godMode>();
}
bool CommonDebugData::SkipRVPopupEnabled() {
    return Switch<&CommonDebugDataSettings::m_IsSkipRVPopupEnabled>();
}
bool CommonDebugData::FpsHUDEable() {
    return Switch<&CommonDebugDataSettings::m_IsFpsHudEnable>();
}
bool CommonDebugData::NotificationTestModeEnabled() {
    return Switch<&CommonDebugDataSettings::m_IsNotificationTestModeEnabled>();
}
bool CommonDebugData::SkipInterstitialEnabled() {
    return Switch<&CommonDebugDataSettings::m_IsSkipInterstitialEnabled>();
}
bool CommonDebugData::DebugStoreMode() {
    return Switch<&CommonDebugDataSettings::m_IsDebugStoreMode>();
}
bool CommonDebugData::FlurryEnableEnabled() {
    return Switch<&CommonDebugDataSettings::m_IsFlurryLogEnabled>();
}
bool CommonDebugData::DebugLogEnabled() {
    return Switch<&CommonDebugDataSettings::m_IsDebugLogEnabled>();
}

// The master switch is not asked here, so a configured position is returned even while FpsHUDEable
// reads false; without the module it is the origin.
glm::vec2 CommonDebugData::FpsStartPos() {
    const CommonDebugDataSettings* module = CommonDebugData::SettingsInstance();
    return module ? module->m_FPSHudStartPos : glm::vec2{0.0f, 0.0f};
}

}  // namespace core
