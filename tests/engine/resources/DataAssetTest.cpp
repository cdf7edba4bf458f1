// Data assets a singleton owns: loaded and shared, copied into a mutable instance, made in memory, destroyed.
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/resources/DataAsset.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SettingsAsset.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace Brindle {

// The base class takes the type itself as its argument, which lets Create() and Instantiate() hand
// back a TuningSettings. The initial values are what a field keeps when the file's value cannot be
// read.
struct TuningSettings : engine::DataAssetOf<TuningSettings> {
    bool isEnabled = false;
    int startLevel = 1;
    std::string greeting = "hi";
};

}  // namespace Brindle

template <>
struct engine::RecordFields<Brindle::TuningSettings> {
    // Pairs each key in the file with a member. The loader finds the fields through this list, so
    // a new member needs an entry here to be read.
    static constexpr auto fields = std::tuple{engine::RecordField{"isEnabled", &Brindle::TuningSettings::isEnabled},
                                              engine::RecordField{"startLevel", &Brindle::TuningSettings::startLevel},
                                              engine::RecordField{"greeting", &Brindle::TuningSettings::greeting}};
};

using namespace engine;
using Brindle::TuningSettings;

class DataAssetTest : public testing::Test {
protected:
    void SetUp() override {
        // startLevel holds a word where an integer belongs, which is the one error the first test
        // expects.
        std::filesystem::create_directories(dir / "singleton");
        std::ofstream(dir / "singleton/TuningSettings.asset.json")
            << R"({"isEnabled": true, "startLevel": "three", "greeting": "hello"})";
        // Load paths such as singleton/TuningSettings are resolved below this folder, with
        // .asset.json added to them.
        Resources::SetRoot(dir);
    }
    void TearDown() override {
        // The root is static and would otherwise go on pointing at the deleted folder in later
        // tests.
        Resources::SetRoot(".");
        std::filesystem::remove_all(dir);
    }
    // One folder per process and test: ctest runs the tests side by side, as other checkouts may.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("encore_data_asset_test_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(DataAssetTest, ALoadedAssetIsSharedAndItsCopyChangesAlone) {
    LogCapture log;
    const auto shared = Resources::Load<TuningSettings>("singleton/TuningSettings");
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->isEnabled);
    EXPECT_EQ(shared->greeting, "hello");
    EXPECT_EQ(shared->startLevel, 1) << "a bad member keeps its default";
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{
                  "singleton/TuningSettings.asset.json: /startLevel: expected an integer, got \"three\""});
    EXPECT_EQ(shared->Name(), "TuningSettings");
    // The second load returns the same object, so a change made to it would be seen by everyone
    // who loads it. Code that wants its own values takes a copy first, as below.
    EXPECT_EQ(Resources::Load<TuningSettings>("singleton/TuningSettings"), shared);

    std::shared_ptr<TuningSettings> mine = Instantiate(*shared);
    mine->startLevel = 5;
    EXPECT_EQ(shared->startLevel, 1);
    EXPECT_EQ(mine->greeting, "hello");
    EXPECT_NE(mine->InstanceId(), shared->InstanceId());

    // A plain settings asset copies the same way.
    std::ofstream(dir / "debug.asset.json") << R"({"godMode": false})";
    const auto settings = Resources::Load<SettingsAsset>("debug");
    ASSERT_NE(settings, nullptr);
    auto copy = Instantiate(*settings);
    // The copy needs JSON data of its own; if the two shared it, this change would show in the
    // loaded asset.
    copy->MutableData()["godMode"] = true;
    EXPECT_TRUE(copy->GetBool("godMode"));
    EXPECT_FALSE(settings->GetBool("godMode"));
}

TEST_F(DataAssetTest, MadeInMemoryNamedByTypeAndDestroyedLikeAnObject) {
    EXPECT_EQ(TuningSettings::TypeName(), "TuningSettings") << "the simple name, without the namespace";
    auto fresh = TuningSettings::Create();
    EXPECT_EQ(fresh->Name(), "TuningSettings");
    EXPECT_FALSE(fresh->isEnabled);

    Ref<TuningSettings> held(fresh.get());
    EXPECT_FALSE(IsNullOrDestroyed(fresh));
    EXPECT_TRUE(held);
    // The shared pointer still owns the memory after Destroy, so `fresh` is not null and can still
    // be copied below; it just counts as destroyed.
    fresh->Destroy();
    EXPECT_TRUE(IsNullOrDestroyed(fresh));
    EXPECT_TRUE(IsNullOrDestroyed(nullptr));
    EXPECT_FALSE(held) << "a handle reads a destroyed asset as none";
    EXPECT_FALSE(IsNullOrDestroyed(Instantiate(*fresh))) << "a copy of it is alive";
    EXPECT_EQ(Resources::Load<TuningSettings>("singleton/Missing"), nullptr);
}
