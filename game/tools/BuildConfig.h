#pragma once
// Packaging settings per platform, from the settings asset "BuildConfig". The packaging tooling reads them; the
// running game does not.
//
//     if (const BuildConfig* config = BuildConfig::Instance())
//         if (const MultiPlatformConfig* android = config->GetConfig(MultiPlatformType::Android))
//             Sign(android->WithSigningPasswords());
//
// The signing passwords never sit in a shipped asset: the fields stay empty there, and whoever signs gives them
// in the environment (ENCORE_KEYSTORE_PASS, ENCORE_KEYALIAS_PASS). An asset that holds one anyway is named in a
// warning, and ToString() masks both.
#include "engine/resources/DataAsset.h"
#include "engine/resources/FieldCodec.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

enum class MultiPlatformType { iOS = 0, Android = 1 };

template <>
struct engine::EnumNames<MultiPlatformType> {
    static constexpr std::array values{std::pair{MultiPlatformType::iOS, "iOS"},
                                       std::pair{MultiPlatformType::Android, "Android"}};
};

// One platform's packaging settings.
struct MultiPlatformConfig {
    static constexpr const char* KEYSTORE_PASS_ENV = "ENCORE_KEYSTORE_PASS";
    static constexpr const char* KEYALIAS_PASS_ENV = "ENCORE_KEYALIAS_PASS";

    MultiPlatformConfig() = default;
    explicit MultiPlatformConfig(MultiPlatformType platform) : curPlatform(platform) {}

    bool foldout = true;  // how an editor shows the record, nothing more
    MultiPlatformType curPlatform = MultiPlatformType::iOS;
    bool isSelected = false;
    std::string bundleId;
    std::string bundleVersion = "0.0.1";
    int bundleVersionCode = 1;
    std::string keystoreName;
    std::string keystorePass;
    std::string keyaliasName;
    std::string keyaliasPass;

    // A copy to sign with: each password from its environment variable when that is set, else the record's own.
    [[nodiscard]] MultiPlatformConfig WithSigningPasswords() const;
    // Every member, the passwords masked ("***" when set, "" when empty).
    [[nodiscard]] std::string ToString() const;
};

template <>
struct engine::RecordFields<MultiPlatformConfig> {
    static constexpr auto fields =
        std::tuple{engine::RecordField{"foldout", &MultiPlatformConfig::foldout},
                   engine::RecordField{"curPlatform", &MultiPlatformConfig::curPlatform},
                   engine::RecordField{"isSelected", &MultiPlatformConfig::isSelected},
                   engine::RecordField{"bundleId", &MultiPlatformConfig::bundleId},
                   engine::RecordField{"bundleVersion", &MultiPlatformConfig::bundleVersion},
                   engine::RecordField{"bundleVersionCode", &MultiPlatformConfig::bundleVersionCode},
                   engine::RecordField{"keystoreName", &MultiPlatformConfig::keystoreName},
                   engine::RecordField{"keystorePass", &MultiPlatformConfig::keystorePass},
                   engine::RecordField{"keyaliasName", &MultiPlatformConfig::keyaliasName},
                   engine::RecordField{"keyaliasPass", &MultiPlatformConfig::keyaliasPass}};
};

class BuildConfig : public engine::DataAssetOf<BuildConfig> {
public:
    static constexpr const char* RESOURCE_PATH = "BuildConfig";

    // Read from the resources on first use, and again whenever the one read is gone; null while there is none.
    [[nodiscard]] static const BuildConfig* Instance();

    // The list item by item (see ToolSettings.h); then one warning per password the file holds.
    static std::shared_ptr<BuildConfig> LoadFromFile(const std::filesystem::path& file);

    // The first record of the platform, or null.
    [[nodiscard]] const MultiPlatformConfig* GetConfig(MultiPlatformType type) const;

    std::vector<MultiPlatformConfig> allPlatformItems{MultiPlatformConfig(MultiPlatformType::Android)};
};
