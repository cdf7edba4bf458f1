/*
 * Loads the packaging records per platform and prepares them for signing or printing. Instance
 * keeps the loaded config in a function-local static, and GetConfig picks a record from it.
 * WithSigningPasswords fills the passwords into a copy, so the shared record stays as loaded. Log
 * lines and printed text show at most that a password is present.
 */
#include "game/tools/BuildConfig.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/tools/ToolSettings.h"

#include <fmt/format.h>

#include <cstdlib>

namespace {

const char* PlatformName(MultiPlatformType type) {
    for (const auto& [value, name] : engine::EnumNames<MultiPlatformType>::values)
        if (value == type) return name;
    // Reached for a value the name table lacks, so printing still gets some text.
    return "?";
}

std::string Masked(const std::string& password) {
    return password.empty() ? "" : "***";
}

std::string FromEnvironment(const char* variable, const std::string& fallback) {
    const char* value = std::getenv(variable);
    // A variable that is set but empty counts as unset, so it cannot blank the record's own
    // password.
    return value && *value ? std::string(value) : fallback;
}

}  // namespace

MultiPlatformConfig MultiPlatformConfig::WithSigningPasswords() const {
    MultiPlatformConfig signing = *this;
    signing.keystorePass = FromEnvironment(KEYSTORE_PASS_ENV, keystorePass);
    signing.keyaliasPass = FromEnvironment(KEYALIAS_PASS_ENV, keyaliasPass);
    return signing;
}

std::string MultiPlatformConfig::ToString() const {
    return fmt::format(
        "curPlatform: {}, isSelected: {}, bundleId: {}, bundleVersion: {}, bundleVersionCode: {}, keystoreName: {}, "
        "keystorePass: {}, keyaliasName: {}, keyaliasPass: {}",
        PlatformName(curPlatform), isSelected, bundleId, bundleVersion, bundleVersionCode, keystoreName,
        Masked(keystorePass), keyaliasName, Masked(keyaliasPass));
}

const BuildConfig* BuildConfig::Instance() {
    static std::shared_ptr<const BuildConfig> instance;
    // A failed load leaves null here, so the next call tries again. The static owns the config,
    // and a reload can end the life of a pointer handed out earlier.
    if (engine::IsNullOrDestroyed(instance)) instance = ToolSettings::Load<BuildConfig>(RESOURCE_PATH);
    return instance.get();
}

std::shared_ptr<BuildConfig> BuildConfig::LoadFromFile(const std::filesystem::path& file) {
    auto config = ToolSettings::LoadFromFile(file, "allPlatformItems", &BuildConfig::allPlatformItems);
    if (!config) return nullptr;
    const std::string label = engine::Resources::DisplayName(file);
    for (const MultiPlatformConfig& item : config->allPlatformItems) {
        if (!item.keystorePass.empty())
            engine::Log::Warning("{}: keystorePass of the {} record holds a password; leave it empty and give it in {}",
                                 label, PlatformName(item.curPlatform), MultiPlatformConfig::KEYSTORE_PASS_ENV);
        if (!item.keyaliasPass.empty())
            engine::Log::Warning("{}: keyaliasPass of the {} record holds a password; leave it empty and give it in {}",
                                 label, PlatformName(item.curPlatform), MultiPlatformConfig::KEYALIAS_PASS_ENV);
    }
    return config;
}

// The result points into allPlatformItems, so it must not be kept across changes to that list.
const MultiPlatformConfig* BuildConfig::GetConfig(MultiPlatformType type) const {
    for (const MultiPlatformConfig& item : allPlatformItems)
        if (item.curPlatform == type) return &item;
    return nullptr;
}
