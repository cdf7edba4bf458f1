/*
 * Exercises the static Resources functions against fixture files and temporary folders: which
 * paths are accepted, how long a loaded asset is kept, and which files are refused. A path given
 * to Load is relative to the current root and has no extension; the asset type asked for picks the
 * file. The root is shared by the whole program, so the tests put it back to "." at the end,
 * directly or through FixtureRoot. A failed load comes back as nullptr, and the log lines it
 * leaves are read through LogCapture.
 */
#include "engine/resources/Resources.h"

#include "TestComponents.h"
#include "engine/resources/TextAsset.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>

using namespace engine;

TEST(ResourcePaths, StayInsideTheRoot) {
    const std::filesystem::path fixtures = ENCORE_TEST_FIXTURES;
    Resources::SetRoot(fixtures / "confined");
    // A good path must load first, or the nulls below could come from a wrong root.
    ASSERT_NE(Resources::Load<TextAsset>("a/b"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("a/b")->text, "inside\n");

    // Every one of these names a real file, or would on a careless join.
    const std::string absolute = (fixtures / "outside").string();
    for (const std::string path :
         {"../outside", "a/../../outside", absolute.c_str(), "a//b", "/a/b", "a/b/", "./a/b", "a/./b", "a\\b", ""}) {
        EXPECT_EQ(Resources::Load<TextAsset>(path), nullptr) << path;
        EXPECT_FALSE(Resources::Resolve(path).has_value()) << path;
    }
    Resources::SetRoot(".");
}

TEST(ResourceCache, OnePathHoldsOneAssetPerType) {
    restest::FixtureRoot root;
    Engine engine;
    const auto text = Resources::Load<TextAsset>("items/coin");
    const auto coin = Resources::Load<Template>("items/coin");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(text->text, "coin text\n");
    EXPECT_EQ(coin->Root()->Name(), "Coin");
    // Equal pointers mean the second load gave the cached object; loading the Template at the same
    // path did not push the text out.
    EXPECT_EQ(Resources::Load<TextAsset>("items/coin"), text);
    EXPECT_EQ(Resources::Load<Template>("items/coin"), coin);
    EXPECT_EQ(Resources::Load<TextAsset>("items/none"), nullptr);
}

TEST(ResourceCache, EngineTakesItsAssetsWithIt) {
    restest::FixtureRoot root;
    std::weak_ptr<const Template> coin;
    {
        Engine engine;
        coin = Resources::Load<Template>("items/coin");
        // Nothing in this test owns the asset, so it is the cache that keeps it alive until the
        // engine goes.
        ASSERT_FALSE(coin.expired());
    }
    EXPECT_TRUE(coin.expired()) << "a prototype must not outlive the engine it was made under";

    Engine next;
    const auto again = Resources::Load<Template>("items/coin");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(next.Instantiate(*again->Root()).Name(), "Coin");
}

TEST(ResourceCache, TemplatesNeedAnEngine) {
    restest::FixtureRoot root;
    LogCapture log;
    EXPECT_EQ(Resources::Load<Template>("items/coin"), nullptr);
    EXPECT_EQ(log.Count("items/coin.template.json: a template can only be loaded while an Engine exists"), 1);
}

TEST(TextAssets, ALeadingByteOrderMarkIsDropped) {
    const std::pair<const char*, const char*> cases[] = {
        {"\xEF\xBB\xBFPoses,UnlockDay\n", "Poses,UnlockDay\n"},
        {"Poses,UnlockDay\n", "Poses,UnlockDay\n"},
        {"\xEF\xBB\xBF", ""},
        {"a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},  // only in front
        {"\xEF\xBB", "\xEF\xBB"},            // half a mark is text
    };
    fixture::TempDir dir("encore-text");
    Resources::SetRoot(dir.Path());
    for (const auto& [bytes, text] : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
        std::ofstream(dir.Path() / "table.csv", std::ios::binary) << bytes;
        // Each case rewrites the same file; without this, Load would return the asset of the case
        // before.
        Resources::ClearCache();
        const auto asset = Resources::Load<TextAsset>("table");
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->text, text);
    }
    Resources::SetRoot(".");
}

// A file far over what its kind may have is refused before a byte of it is read, with one line naming it.
TEST(ResourceLimits, OversizedFilesAreRefusedUnread) {
    const fixture::TempDir dir("encore-resource-limits");
    Resources::SetRoot(dir.Path());
    {
        std::ofstream(dir.Path() / "huge.txt") << "x";
        // 3 << 30 bytes is 3072 MB, the figure in the error line; the wide type is needed because
        // the value does not fit a 32-bit int.
        std::filesystem::resize_file(dir.Path() / "huge.txt", std::uintmax_t{3} << 30);  // sparse: 3 GB
        std::ofstream(dir.Path() / "small.txt") << "fine";
    }
    LogCapture log;
    EXPECT_EQ(Resources::Load<TextAsset>("huge"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("huge"), nullptr);  // remembered: not looked at again
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"huge.txt: 3072.0 MB is more than the 8 MB a .txt file may have; refused"});
    // The limit holds for direct reads too, not just for typed loads.
    EXPECT_FALSE(Resources::ReadFileBytes(dir.Path() / "huge.txt").has_value());
    ASSERT_NE(Resources::Load<TextAsset>("small"), nullptr);
    // The limit goes by the kind of file and needs no such file on disk: 16 << 20 bytes is 16 MB.
    EXPECT_EQ(Resources::SizeLimit("x.png"), std::uintmax_t{16} << 20);
    EXPECT_EQ(Resources::SizeLimit("scenes/Game.scene.json"), std::uintmax_t{8} << 20);
    Resources::SetRoot(".");
}

// A load that failed is not tried (nor reported) again in the run; a new root starts afresh.
TEST(ResourceCache, AFailedLoadIsRememberedUntilTheRootChanges) {
    const fixture::TempDir dir("encore-resource-failures");
    std::ofstream(dir.Path() / "broken.template.json") << R"({"objects": [)";
    Engine engine;
    Resources::SetRoot(dir.Path());
    LogCapture log;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Resources::Load<Template>("broken"), nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);

    std::ofstream(dir.Path() / "broken.template.json") << R"({"objects": [{"name": "Mended"}]})";
    // The file is valid by now, yet the remembered failure still answers; setting the same root
    // again is enough to clear it.
    EXPECT_EQ(Resources::Load<Template>("broken"), nullptr);
    Resources::SetRoot(dir.Path());
    const auto mended = Resources::Load<Template>("broken");
    ASSERT_NE(mended, nullptr);
    EXPECT_EQ(mended->Root()->Name(), "Mended");
    Resources::SetRoot(".");
}
