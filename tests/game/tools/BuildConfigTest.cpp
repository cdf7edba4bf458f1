// The tooling's settings records: packaging per platform ("BuildConfig") and the table-sync list
// ("GLD/_ComFileSyncTool"): their new records, the shipped assets, loading on demand, bad files, and the signing
// passwords that never show.
#include "game/tools/BuildConfig.h"
#include "game/tools/ComFileSyncTool.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/resources/TextAsset.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::LogLevel;

// The two settings records are shared and live on after a test, so they are dropped before and
// after each one. A record is read from the resource root in force at the time, so a test sets its
// root and writes its files before it calls Instance().
class ToolSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Forget(); }
    // The records are dropped before the root goes back to the working directory, so none read
    // from this test's files reaches the next test.
    void TearDown() override {
        Forget();
        engine::Resources::SetRoot(".");
    }
    // Drops what the records read from the last root, so the next Instance() reads the current one.
    static void Forget() {
        // Instance() reads the file when no record is held, so even dropping one can report a
        // missing or bad file. This local capture takes those lines, and the null checks cover the
        // case where nothing could be loaded.
        engine::LogCapture quiet;
        if (const BuildConfig* config = BuildConfig::Instance()) config->Destroy();
        if (const ComFileSyncTool* sync = ComFileSyncTool::Instance()) sync->Destroy();
    }
    void Write(const std::string& name, const std::string& text) {
        // Names may hold a folder, as in "GLD/_ComFileSyncTool.csv", and opening a file for
        // writing does not create one.
        std::filesystem::create_directories((dir.Path() / name).parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be loaded at once.
        std::ofstream(dir.Path() / name) << text;
    }
    // Called by the tests that write their own files; the test of the shipped assets sets the real
    // root instead.
    void UseTempRoot() { engine::Resources::SetRoot(dir.Path()); }

    fixture::TempDir dir{"encore-tool-settings"};
};

TEST_F(ToolSettingsTest, NewRecordsHoldTheirDefaults) {
    const auto config = BuildConfig::Create();
    ASSERT_EQ(config->allPlatformItems.size(), 1u);
    // The answer points into the list and is not a copy, so a change made through the list shows
    // in it. A platform with no record gives null.
    EXPECT_EQ(config->GetConfig(MultiPlatformType::Android), &config->allPlatformItems[0]);
    EXPECT_EQ(config->GetConfig(MultiPlatformType::iOS), nullptr);

    // A bare record is for iOS, while a new BuildConfig starts with one Android record, so the two
    // defaults differ.
    const MultiPlatformConfig fresh;
    EXPECT_TRUE(fresh.foldout);
    EXPECT_EQ(fresh.curPlatform, MultiPlatformType::iOS);
    EXPECT_FALSE(fresh.isSelected);
    EXPECT_EQ(fresh.bundleVersion, "0.0.1");
    EXPECT_EQ(fresh.bundleVersionCode, 1);
    EXPECT_TRUE(fresh.bundleId.empty() && fresh.keystoreName.empty() && fresh.keyaliasName.empty());
    EXPECT_TRUE(fresh.keystorePass.empty());
    EXPECT_TRUE(fresh.keyaliasPass.empty());
    EXPECT_EQ(MultiPlatformConfig(MultiPlatformType::Android).curPlatform, MultiPlatformType::Android);

    // The first record of a platform answers.
    config->allPlatformItems.emplace_back(MultiPlatformType::iOS);
    config->allPlatformItems.emplace_back(MultiPlatformType::Android);
    config->allPlatformItems[2].bundleId = "second";
    // The list now holds Android, iOS, Android. Item 2 repeats the platform of item 0, so the
    // search never gets as far as it.
    EXPECT_EQ(config->GetConfig(MultiPlatformType::Android), &config->allPlatformItems[0]);
    EXPECT_EQ(config->GetConfig(MultiPlatformType::iOS), &config->allPlatformItems[1]);

    const auto sync = ComFileSyncTool::Create();
    EXPECT_FALSE(sync->EnableSync);
    EXPECT_TRUE(sync->FileItems.empty());
    EXPECT_TRUE(sync->SpreadsheetId.empty());
    EXPECT_EQ(std::string(ComFileSyncTool::CREATE_ASSET_PATH), "Assets/_Game/GLD/Resources/GLD/");
    // A new item has sync on, although the record that would hold it starts with sync off.
    const SyncFileItem item;
    EXPECT_TRUE(item.FoldOut);
    EXPECT_TRUE(item.EnableSync);
    EXPECT_TRUE(item.Note.empty() && item.TableName.empty() && item.LocalFilePath.empty() && item.UpdateTime.empty());
}

TEST_F(ToolSettingsTest, TheShippedAssetsLoadCleanly) {
    engine::LogCapture log;
    engine::Resources::SetRoot(ENCORE_ASSETS_DIR);
    // SetUp dropped the records read before, so this call reads the file under the root just set.
    const BuildConfig* config = BuildConfig::Instance();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(BuildConfig::Instance(), config) << "read once, then kept";
    for (MultiPlatformType type : {MultiPlatformType::Android, MultiPlatformType::iOS}) {
        const MultiPlatformConfig* platform = config->GetConfig(type);
        ASSERT_NE(platform, nullptr);
        EXPECT_EQ(platform->bundleId, "com.encore.poledance");
        EXPECT_FALSE(platform->bundleVersion.empty());
        EXPECT_GE(platform->bundleVersionCode, 1);
        EXPECT_TRUE(platform->keystorePass.empty()) << "no password ships";
        EXPECT_TRUE(platform->keyaliasPass.empty()) << "no password ships";
    }
    EXPECT_TRUE(config->GetConfig(MultiPlatformType::Android)->isSelected);

    const ComFileSyncTool* sync = ComFileSyncTool::Instance();
    ASSERT_NE(sync, nullptr);
    EXPECT_FALSE(sync->EnableSync) << "the tables are edited by hand";
    // Every design table of the game is listed once, and each item names a table that loads.
    std::set<std::string> listed;
    for (const SyncFileItem& item : sync->FileItems) {
        // Inserting a name that is already in the set returns false, so a table listed twice fails
        // here.
        EXPECT_TRUE(listed.insert(item.TableName).second) << item.TableName;
        const std::filesystem::path file(item.LocalFilePath);
        EXPECT_EQ(file.parent_path(), "GLD") << item.LocalFilePath;
        EXPECT_EQ(file.stem(), item.TableName) << item.LocalFilePath;
        // Resource paths carry no extension: "GLD/Day.csv" is loaded as "GLD/Day".
        EXPECT_NE(engine::Resources::Load<engine::TextAsset>((file.parent_path() / file.stem()).string()), nullptr)
            << item.LocalFilePath;
    }
    std::set<std::string> tables;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ENCORE_ASSETS_DIR) / "GLD"))
        if (entry.path().extension() == ".csv") tables.insert(entry.path().stem().string());
    // Comparing whole sets works in both directions: a table file that nobody listed fails as well
    // as a listed name with no file.
    EXPECT_EQ(listed, tables);
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());
}

TEST_F(ToolSettingsTest, AMissingAssetIsNullWithOneLineAndIsLookedForAgain) {
    UseTempRoot();
    // Only a file ending in .asset.json counts as the settings asset; a .txt or .csv with the same
    // base name must not be taken for it.
    Write("BuildConfig.txt", "an asset of another kind at the same path");
    Write("GLD/_ComFileSyncTool.csv", "Id,Name\n");
    engine::LogCapture log;
    EXPECT_EQ(BuildConfig::Instance(), nullptr);
    EXPECT_EQ(ComFileSyncTool::Instance(), nullptr);
    EXPECT_EQ(
        log.Texts(LogLevel::Error),
        (std::vector<std::string>{"BuildConfig->Instance: can NOT find settings asset [BuildConfig]",
                                  "ComFileSyncTool->Instance: can NOT find settings asset [GLD/_ComFileSyncTool]"}));

    Write("BuildConfig.asset.json", R"({"allPlatformItems": [{"curPlatform": "iOS", "bundleId": "later"}]})");
    Write("GLD/_ComFileSyncTool.asset.json", R"({"SpreadsheetId": "sheet"})");
    // A null answer is not kept. Nothing is dropped or cleared in between, yet this call looks
    // again and finds the new file.
    const BuildConfig* config = BuildConfig::Instance();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->GetConfig(MultiPlatformType::iOS)->bundleId, "later");
    EXPECT_EQ(config->GetConfig(MultiPlatformType::Android), nullptr) << "the file's list replaces the default one";
    ASSERT_NE(ComFileSyncTool::Instance(), nullptr);
    EXPECT_EQ(ComFileSyncTool::Instance()->SpreadsheetId, "sheet");
}

TEST_F(ToolSettingsTest, AnAssetThatIsGoneIsReadAgainFromItsFile) {
    UseTempRoot();
    Write("BuildConfig.asset.json", R"({"allPlatformItems": [{"curPlatform": "Android", "bundleVersionCode": 7}]})");
    const BuildConfig* first = BuildConfig::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetConfig(MultiPlatformType::Android)->bundleVersionCode, 7);

    Write("BuildConfig.asset.json", R"({"allPlatformItems": [{"curPlatform": "Android", "bundleVersionCode": 8}]})");
    // The file now says 8, but a record that is alive is not read again, so a change on disk stays
    // unseen until Destroy().
    EXPECT_EQ(BuildConfig::Instance(), first) << "kept while it lives";
    first->Destroy();
    // A destroyed record is not handed out again; the call reads the file anew and gets 8.
    const BuildConfig* second = BuildConfig::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->IsDestroyed());
    EXPECT_EQ(second->GetConfig(MultiPlatformType::Android)->bundleVersionCode, 8);
}

TEST_F(ToolSettingsTest, ABadFileOrMemberIsOneLineAndFallsBack) {
    UseTempRoot();
    struct Case {
        const char* json;
        // Empty stands for exactly one line whose wording is not compared, not for no error at
        // all.
        std::vector<std::string> errors;
        std::vector<std::string> bundleIds;  // of the records that load, in order; empty with "none" when no asset
        // True by default, so only the cases that give no asset have to name it.
        bool loads = true;
    };
    // A fault costs no more than the part it is in. Broken text, or JSON that is not an object,
    // gives no asset. A bad list item is dropped alone, and if none is left the list is empty. If
    // the list itself has the wrong type, the default list stays, and its one record has an empty
    // bundleId, hence {""}. An unknown member is reported and passed over.
    const std::vector<Case> cases = {
        {"{not json", {}, {}, false},
        {R"(["a list"])", {"BuildConfig.asset.json: a data asset is one JSON object of named values"}, {}, false},
        {R"({"allPlatformItems": [{"curPlatform": "Windows", "bundleId": "bad"}, {"bundleId": "good"}]})",
         {"BuildConfig.asset.json: /allPlatformItems/0/curPlatform: 'Windows' is none of iOS, Android"},
         {"good"}},
        {R"({"allPlatformItems": [{"bundleVersionCode": "two", "bundleId": "bad"}, 5]})",
         {"BuildConfig.asset.json: /allPlatformItems/0/bundleVersionCode: expected an integer, got \"two\"",
          "BuildConfig.asset.json: /allPlatformItems/1: expected an object, got 5"},
         {}},
        {R"({"allPlatformItems": {"bundleId": "x"}})",
         {"BuildConfig.asset.json: /allPlatformItems: expected an array, got {\"bundleId\":\"x\"}"},
         {""}},
        {R"({"platforms": [], "allPlatformItems": [{"bundleId": "kept"}]})",
         {"BuildConfig.asset.json: /platforms: unknown field 'platforms'"},
         {"kept"}},
    };
    for (const Case& c : cases) {
        // The old record must go before the new file is written, or Instance() would return the
        // one from the case before. After a case that gave null, this call tries the old file once
        // more, and its lines stay out of the capture below.
        Forget();
        engine::Resources::SetRoot(dir.Path());
        Write("BuildConfig.asset.json", c.json);
        engine::LogCapture log;
        const BuildConfig* config = BuildConfig::Instance();
        // This stops the test when a record loads that should not, or the other way round.
        ASSERT_EQ(config != nullptr, c.loads) << c.json;
        const auto errors = log.Texts(LogLevel::Error);
        if (c.errors.empty())
            EXPECT_EQ(errors.size(), 1u) << c.json;  // the JSON reader's own line
        else
            EXPECT_EQ(errors, c.errors) << c.json;
        // With no asset there are no records whose ids could be compared.
        if (!config) continue;
        std::vector<std::string> ids;
        for (const MultiPlatformConfig& item : config->allPlatformItems) ids.push_back(item.bundleId);
        EXPECT_EQ(ids, c.bundleIds) << c.json;
    }
}

TEST_F(ToolSettingsTest, ASyncItemWithABadMemberIsLeftOutAndTheOthersStay) {
    UseTempRoot();
    Write("GLD/_ComFileSyncTool.asset.json", R"({"EnableSync": "yes", "SpreadsheetId": "sheet", "FileItems": [
        {"TableName": "Day", "LocalFilePath": "GLD/Day.csv", "UpdateTime": "2026-12-01 10:00"},
        {"TableName": "ItemsUnlock", "EnableSync": 1},
        {"TableName": "Extra", "EnableSync": false, "Note": "kept off"}]})");
    engine::LogCapture log;
    const ComFileSyncTool* sync = ComFileSyncTool::Instance();
    ASSERT_NE(sync, nullptr);
    // The paths count positions in the file, so the bad item is number 1 here, although "Extra"
    // takes that place in the loaded list.
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{
                  "GLD/_ComFileSyncTool.asset.json: /EnableSync: expected true or false, got \"yes\"",
                  "GLD/_ComFileSyncTool.asset.json: /FileItems/1/EnableSync: expected true or false, got 1"}));
    // A bad member of the record itself falls back to its default, here false, and its other
    // members are still read. A bad member inside a list item drops that whole item.
    EXPECT_FALSE(sync->EnableSync);
    EXPECT_EQ(sync->SpreadsheetId, "sheet");
    ASSERT_EQ(sync->FileItems.size(), 2u);
    EXPECT_EQ(sync->FileItems[0].TableName, "Day");
    // The file gives no EnableSync for this item, so the default of a new item applies.
    EXPECT_TRUE(sync->FileItems[0].EnableSync);
    EXPECT_EQ(sync->FileItems[0].UpdateTime, "2026-12-01 10:00");
    EXPECT_EQ(sync->FileItems[1].TableName, "Extra");
    EXPECT_FALSE(sync->FileItems[1].EnableSync);
}

TEST_F(ToolSettingsTest, SigningPasswordsNeverShowAndComeFromTheEnvironment) {
    UseTempRoot();
    Write("BuildConfig.asset.json", R"({"allPlatformItems": [
        {"curPlatform": "Android", "keystoreName": "release.keystore", "keystorePass": "hunter2",
         "keyaliasName": "encore", "keyaliasPass": "swordfish"}]})");
    engine::LogCapture log;
    const BuildConfig* config = BuildConfig::Instance();
    ASSERT_NE(config, nullptr);
    // A password in the file is a warning and not an error, so the record still loads. The line
    // names the member, the platform and the variable to use, but not the value.
    EXPECT_EQ(log.Texts(LogLevel::Warning),
              (std::vector<std::string>{"BuildConfig.asset.json: keystorePass of the Android record holds a password; "
                                        "leave it empty and give it in ENCORE_KEYSTORE_PASS",
                                        "BuildConfig.asset.json: keyaliasPass of the Android record holds a password; "
                                        "leave it empty and give it in ENCORE_KEYALIAS_PASS"}));
    const MultiPlatformConfig& android = *config->GetConfig(MultiPlatformType::Android);
    EXPECT_EQ(android.keystorePass, "hunter2") << "a file's value is kept for whoever relies on it";
    const std::string text = android.ToString();
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
    EXPECT_EQ(text.find("swordfish"), std::string::npos) << text;
    // Two passwords of different length both show as three stars, so the text does not give away
    // the length either.
    EXPECT_NE(text.find("keystoreName: release.keystore, keystorePass: ***, keyaliasName: encore, keyaliasPass: ***"),
              std::string::npos)
        << text;
    // An empty password is not masked, so a reader can tell one that is not set from one that is
    // hidden.
    EXPECT_NE(MultiPlatformConfig().ToString().find("keystorePass: , "), std::string::npos) << "empty reads empty";
    // Goes through the captured lines whatever their level, so a password in an ordinary message
    // would fail too.
    for (const engine::LogLine& line : log.Lines()) {
        EXPECT_EQ(line.text.find("hunter2"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("swordfish"), std::string::npos) << line.text;
    }

    ::setenv(MultiPlatformConfig::KEYSTORE_PASS_ENV, "from-env", 1);
    ::unsetenv(MultiPlatformConfig::KEYALIAS_PASS_ENV);
    // The result is a separate record and the variables are read during the call, so the first can
    // be removed right afterwards. One variable is set and the other removed on purpose: the
    // result then shows both sources, and a value already in the machine's environment cannot
    // change it.
    const MultiPlatformConfig signing = android.WithSigningPasswords();
    ::unsetenv(MultiPlatformConfig::KEYSTORE_PASS_ENV);
    EXPECT_EQ(signing.keystorePass, "from-env");
    EXPECT_EQ(signing.keyaliasPass, "swordfish") << "unset: the record's own";
    EXPECT_EQ(signing.keystoreName, "release.keystore");
    // Both variables are unset by now and a bare record has no password of its own, so the result
    // stays empty.
    EXPECT_EQ(MultiPlatformConfig().WithSigningPasswords().keystorePass, "");
}

}  // namespace
