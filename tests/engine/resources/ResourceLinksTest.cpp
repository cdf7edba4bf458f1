// The assets folder by real path: links may point anywhere inside it, never out; names the file system cannot
// take are refused with one error line instead of an exception.
#include "engine/resources/Resources.h"
#include "engine/resources/TextAsset.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Gives each test its own folder tree with two siblings: assets, which becomes the root, and
// outside, which links must not reach.
class ResourceLinks : public testing::Test {
protected:
    void SetUp() override {
        // Test name and process id keep tests that run at the same time in separate folders.
        base = fs::temp_directory_path() /
               ("encore_links_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        // A link left over from an earlier run would make create_symlink throw, so the tree starts
        // empty.
        fs::remove_all(base);
        fs::create_directories(base / "assets" / "sub");
        fs::create_directories(base / "outside");
        std::ofstream(base / "assets" / "sub" / "inside.txt") << "inside";
        std::ofstream(base / "outside" / "secret.txt") << "secret";
        Resources::SetRoot(base / "assets");
    }
    void TearDown() override {
        // The root is static and outlives the test, so it is set back before the folder it names
        // is deleted.
        Resources::SetRoot(".");
        std::error_code ignored;
        // The overload with an error code keeps a failed cleanup from throwing.
        fs::remove_all(base, ignored);
    }

    // No asset, exactly one error line and no exception.
    static void ExpectRefused(const std::string& path) {
        // Some paths are thousands of characters long; the first 60 are enough to tell them apart.
        SCOPED_TRACE(path.substr(0, 60));
        LogCapture log;
        std::shared_ptr<const TextAsset> asset;
        EXPECT_NO_THROW(asset = Resources::Load<TextAsset>(path));
        EXPECT_EQ(asset, nullptr);
        EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    }

    fs::path base;
};

TEST_F(ResourceLinks, LinksInsideTheFolderWorkAndLinksOutAreRefused) {
    const fs::path root = base / "assets";
    fs::create_symlink(root / "sub" / "inside.txt", root / "alias.txt");
    fs::create_directory_symlink(root / "sub", root / "subalias");
    ASSERT_NE(Resources::Load<TextAsset>("alias"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("alias")->text, "inside");
    EXPECT_NE(Resources::Load<TextAsset>("subalias/inside"), nullptr);

    fs::create_symlink(base / "outside" / "secret.txt", root / "secret.txt");
    fs::create_directory_symlink(base / "outside", root / "out");
    // A relative target counts from the folder of the link: from assets/sub, two steps up lead to
    // base, then down into outside.
    fs::create_symlink("../../outside/secret.txt", root / "sub" / "relative.txt");
    for (const char* path : {"secret", "out/secret", "sub/relative"}) ExpectRefused(path);
    EXPECT_FALSE(Resources::Resolve("out/secret").has_value());
}

TEST_F(ResourceLinks, OverlongNamesAndLoopsAreOneErrorLine) {
    const fs::path root = base / "assets";
    // One link that names itself and a pair that name each other; following either never ends.
    fs::create_symlink("loop", root / "loop");
    fs::create_symlink("b", root / "a");
    fs::create_symlink("a", root / "b");
    // Each round adds 201 characters, so the loop stops after 25 rounds at 5025. Every single name
    // is only 200 long, which makes the whole path too long rather than one part of it; the 300
    // character names below test the other case.
    std::string deep;
    while (deep.size() < 5000) deep += std::string(200, 'd') + "/";
    deep += "x";
    for (const std::string& path : {std::string(300, 'n'), "sub/" + std::string(300, 'n'), deep, std::string("loop"),
                                    std::string("loop/x"), std::string("a/inside")})
        ExpectRefused(path);

    // An assets folder whose own name is too long: the same, not an abort.
    Resources::SetRoot(base / std::string(300, 'r'));
    ExpectRefused("sub/inside");
}

}  // namespace
