// The debug switches: read from their asset, off behind the master switch, the first module of a class used.
#include "core/DebugSettings.h"
#include "core/InstanceContainer.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>

#include <string>

using core::CommonDebugData;
using core::DebugSettings;

namespace {

class DebugSettingsTest : public ::testing::Test {
protected:
    // The settings objects and the container outlive a single test. Anything loaded from the
    // previous root is dropped before the root changes, so the next access loads from the new
    // folder.
    void Use(const std::string& root) {
        DebugSettings::ReleaseInstance();
        CommonDebugData::ReleaseSettingsInstance();
        core::InstanceContainer::Clear();
        engine::Resources::SetRoot(root);
    }
    // Puts the shared fixture root back, so that a later test does not inherit this one's folder.
    void TearDown() override { Use(ENCORE_TEST_FIXTURES); }
    engine::LogCapture log;
};

TEST_F(DebugSettingsTest, WithTheMasterSwitchOnTheFirstModuleOfAClassAnswers) {
    Use(std::string(ENCORE_TEST_FIXTURES) + "/debug_on");
    EXPECT_TRUE(CommonDebugData::InGodMode());
    EXPECT_FALSE(CommonDebugData::DebugLogEnabled()) << "the second module of the class is not used";
    EXPECT_EQ(CommonDebugData::FpsStartPos(), glm::vec2(3, 4));
    // Both modules of the class stay in the list, while the entry with the unknown class adds none
    // and logs one line.
    EXPECT_EQ(DebugSettings::Instance()->ModuleDatas().size(), 2u);
    EXPECT_TRUE(log.CountContaining("unknown class 'NoSuchModule'") == 1);
}

TEST_F(DebugSettingsTest, WithTheMasterSwitchOffEverySwitchIsOffButThePositionReads) {
    Use(std::string(ENCORE_TEST_FIXTURES) + "/debug_off");
    EXPECT_FALSE(CommonDebugData::InGodMode());
    // Has to come before FpsStartPos, which reads the module even with the master switch off.
    EXPECT_FALSE(core::InstanceContainer::Get<CommonDebugData>()) << "the module was not looked up";
    EXPECT_EQ(CommonDebugData::FpsStartPos(), glm::vec2(5, 6));
}

TEST_F(DebugSettingsTest, WithoutTheAssetAnEmptyOneIsUsedWithAWarning) {
    Use(std::string(ENCORE_TEST_FIXTURES) + "/no_such_folder");
    EXPECT_FALSE(CommonDebugData::InGodMode());
    // The first query falls back to default settings. Those hold no module, so the position query
    // below logs a second message and returns zero.
    EXPECT_TRUE(
        log.Contains("DebugSettingsSingletonProvider->ProvideSingleton: can NOT load from resource path "
                     "debug/debug_settings, provide default."));
    EXPECT_EQ(CommonDebugData::FpsStartPos(), glm::vec2(0, 0));
    EXPECT_TRUE(
        log.Contains("SingletonUtil->Create: can NOT create singleton [CommonDebugData] by provider "
                     "[ModuleDebugDataProvider]"));
}

// Runs on the real assets instead of a fixture, so it fails if someone ships the asset with the
// master switch on or with an entry that logs a warning.
TEST_F(DebugSettingsTest, TheShippedAssetLoadsCleanlyWithEverythingOff) {
    Use(ENCORE_ASSETS_DIR);
    ASSERT_NE(DebugSettings::Instance(), nullptr);
    EXPECT_FALSE(DebugSettings::Instance()->IsEnabled());
    EXPECT_NE(DebugSettings::Instance()->GetModuleData<CommonDebugData>(), nullptr);
    EXPECT_FALSE(CommonDebugData::InGodMode());
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());
    EXPECT_TRUE(log.Texts(engine::LogLevel::Warning).empty());
}

}  // namespace
