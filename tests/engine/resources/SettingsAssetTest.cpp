/*
 * Reads the JSON fixtures under settings/ in three ways: single values by name, a record filled
 * member by member, and a whole file loaded as a record type. The EnumNames and RecordFields
 * specialisations tie the local types to their names in JSON and must stand before the first Get,
 * Fill or Load that uses them. Throughout, a missing key quietly gives the fallback, while a value
 * of the wrong type gives the fallback and an error line with its JSON path.
 */
#include "engine/resources/SettingsAsset.h"

#include "TestComponents.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

enum class MultiPlatformType { iOS = 0, Android = 1 };

// The initialisers are part of the tests: a member that the file leaves out or gets wrong keeps
// them, as with bundleVersion "0.0.1" and bundleVersionCode 1.
struct MultiPlatformConfig {
    bool foldout = true;
    MultiPlatformType curPlatform = MultiPlatformType::iOS;
    std::string bundleId;
    std::string bundleVersion = "0.0.1";
    int bundleVersionCode = 1;
    std::string keystorePass;
};

struct BuildRecord {
    std::vector<MultiPlatformConfig> allPlatformItems;
};

}  // namespace

// A specialisation of an engine template cannot stand inside the unnamed namespace, so that
// namespace is closed first.
template <>
struct engine::EnumNames<MultiPlatformType> {
    static constexpr std::array values{std::pair{MultiPlatformType::iOS, "iOS"},
                                       std::pair{MultiPlatformType::Android, "Android"}};
};
// C++ cannot list the members of a struct by itself, so this table does: the text is the key in
// JSON, and the member pointer says where the value goes and of which type it is. A new member
// needs an entry here to be read.
template <>
struct engine::RecordFields<MultiPlatformConfig> {
    static constexpr auto fields = std::tuple{RecordField{"foldout", &MultiPlatformConfig::foldout},
                                              RecordField{"curPlatform", &MultiPlatformConfig::curPlatform},
                                              RecordField{"bundleId", &MultiPlatformConfig::bundleId},
                                              RecordField{"bundleVersion", &MultiPlatformConfig::bundleVersion},
                                              RecordField{"bundleVersionCode", &MultiPlatformConfig::bundleVersionCode},
                                              RecordField{"keystorePass", &MultiPlatformConfig::keystorePass}};
};
template <>
struct engine::RecordFields<BuildRecord> {
    // The element type has its own table above, which is used for each record in the list.
    static constexpr auto fields = std::tuple{RecordField{"allPlatformItems", &BuildRecord::allPlatformItems}};
};

TEST(SettingsAsset, ReadsTypedValuesWithFallbacks) {
    restest::FixtureRoot root;
    const auto settings = Resources::Load<SettingsAsset>("settings/game");
    ASSERT_NE(settings, nullptr);
    // Opened after the load, so it holds only what the lookups below write.
    LogCapture log;
    EXPECT_FLOAT_EQ(settings->GetFloat("speed"), 2.5f);
    EXPECT_EQ(settings->GetInt("lives"), 3);
    EXPECT_EQ(settings->GetString("title"), "Encore");
    EXPECT_TRUE(settings->GetBool("debug"));
    EXPECT_EQ(settings->Get<glm::vec2>("start"), glm::vec2(10, 20));
    EXPECT_EQ(settings->Get<MultiPlatformType>("platform"), MultiPlatformType::Android);
    // A leading slash makes the name a path into nested objects: this reads bundleVersionCode
    // inside build. A plain name is a key at the top level.
    EXPECT_EQ(settings->GetInt("/build/bundleVersionCode"), 7);
    EXPECT_TRUE(settings->Has("title"));
    EXPECT_FALSE(settings->Has("missing"));
    EXPECT_EQ(settings->GetInt("missing", 42), 42);
    EXPECT_TRUE(log.Lines().empty()) << "a missing key is no fault";

    // These keys exist but hold text, so the fallback comes back together with an error line,
    // unlike the missing key above.
    EXPECT_FLOAT_EQ(settings->GetFloat("notANumber", 1.0f), 1.0f);
    EXPECT_EQ(settings->GetInt("title", -1), -1);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{"settings/game.asset.json: /notANumber: expected a number, got \"fast\"",
                                        "settings/game.asset.json: /title: expected an integer, got \"Encore\""}));
}

TEST(SettingsAsset, FillsRecordsMemberByMember) {
    restest::FixtureRoot root;
    const auto settings = Resources::Load<SettingsAsset>("settings/game");
    ASSERT_NE(settings, nullptr);

    MultiPlatformConfig build;
    // A member that the file leaves out is no failure, so Fill returns true even though
    // bundleVersion is not there.
    EXPECT_TRUE(settings->Fill("build", build));
    EXPECT_FALSE(build.foldout);
    EXPECT_EQ(build.curPlatform, MultiPlatformType::iOS);
    EXPECT_EQ(build.bundleId, "com.example.encore");
    EXPECT_EQ(build.bundleVersion, "0.0.1") << "left out, so the default stays";
    EXPECT_EQ(build.bundleVersionCode, 7);

    // Read as a value, the first bad member fails the list; filled, every bad member has its line and the
    // members that read are kept.
    LogCapture log;
    // Get stops at the bad foldout of the second record and writes one line. Fill below meets the
    // same foldout, goes on, and also reports bundleVersionCode. That makes three lines, the first
    // two of them equal.
    auto platforms = settings->Get<std::vector<MultiPlatformConfig>>("platforms");
    EXPECT_TRUE(platforms.empty()) << "a list with a bad record falls back as a whole";
    MultiPlatformConfig second;
    EXPECT_FALSE(settings->Fill("/platforms/1", second));
    EXPECT_EQ(second.curPlatform, MultiPlatformType::iOS);
    // This member lies between the two bad ones in the field table, so reading it shows that Fill
    // carries on after a fault.
    EXPECT_EQ(second.bundleId, "kept");
    EXPECT_EQ(second.bundleVersionCode, 1);
    EXPECT_TRUE(second.foldout);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{
                  "settings/game.asset.json: /platforms/1/foldout: expected true or false, got \"yes\"",
                  "settings/game.asset.json: /platforms/1/foldout: expected true or false, got \"yes\"",
                  "settings/game.asset.json: /platforms/1/bundleVersionCode: expected an integer, got \"nine\""}));
}

TEST(SettingsAsset, RecordAssetsLoadAsTheirOwnType) {
    restest::FixtureRoot root;
    // Here the top of the file is the record itself, and it is reached through value.
    const auto build = Resources::Load<RecordAsset<BuildRecord>>("settings/build");
    ASSERT_NE(build, nullptr);
    ASSERT_EQ(build->value.allPlatformItems.size(), 1u);
    const MultiPlatformConfig& android = build->value.allPlatformItems[0];
    EXPECT_EQ(android.curPlatform, MultiPlatformType::Android);
    EXPECT_EQ(android.bundleId, "com.example.encore");
    EXPECT_EQ(android.bundleVersion, "0.0.1");
    EXPECT_TRUE(android.foldout);
    EXPECT_NE(Resources::Load<SettingsAsset>("settings/build"), nullptr) << "the same file, another type";

    LogCapture log;
    // A list is valid JSON but has no named values, so the load gives null instead of an empty
    // asset.
    EXPECT_EQ(Resources::Load<SettingsAsset>("settings/list"), nullptr);
    EXPECT_EQ(
        log.Texts(LogLevel::Error),
        std::vector<std::string>{"settings/list.asset.json: a settings asset is one JSON object of named values"});
    EXPECT_EQ(Resources::Load<RecordAsset<BuildRecord>>("settings/none"), nullptr);
}
