/*
 * Covers the project's ordered list of sorting layers and the way renderers look themselves up in
 * it. The list is static state, read from SortingLayers.json under the resource root, so the
 * fixture reloads it before and after a test. One test runs through good and bad files; the other
 * changes the list under a living renderer, which keeps its layer by name and gets its index from
 * the current list.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/SortingLayers.h"
#include "engine/resources/Resources.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace engine;

namespace {

using Names = std::vector<std::string>;

// Points the resource root at an empty folder of its own, so a test starts without a list file and
// writes one when it needs it.
class SortingLayersTest : public testing::Test {
protected:
    void SetUp() override {
        Resources::SetRoot(dir.Path());
        SortingLayers::Reload();
    }
    // The list belongs to the whole process, not to the fixture, so it is reloaded on the way out
    // as well.
    void TearDown() override { SortingLayers::Reload(); }
    // The order counts: the file is written and closed, the cache emptied, and then the list
    // reloaded, so an earlier read of the same name cannot stand in for the new text.
    void WriteList(const std::string& text) {
        std::ofstream(dir.Path() / "SortingLayers.json") << text;
        Resources::ClearCache();
        SortingLayers::Reload();
    }
    fixture::TempDir dir;
};

}  // namespace

TEST_F(SortingLayersTest, TheProjectListComesFromItsFileWithDefaultAlwaysInIt) {
    struct Case {
        const char* label;
        const char* file;  // nullptr: no file
        Names names;
        int errors;
    };
    // A list with one wrong entry is dropped as a whole: "Stage" next to a 3 leaves just
    // "Default". Repeats and a missing "Default" are put right without an error line.
    const Case cases[] = {
        {"no file", nullptr, {"Default"}, 0},
        {"as written", R"({"layers": ["Back", "Default", "Front"]})", {"Back", "Default", "Front"}, 0},
        {"Default goes first when missing", R"({"layers": ["Stage", "Effects"]})", {"Default", "Stage", "Effects"}, 0},
        {"repeats dropped", R"({"layers": ["Stage", "Default", "Stage"]})", {"Stage", "Default"}, 0},
        {"not JSON", "{layers", {"Default"}, 1},
        {"no list", R"({"names": ["Stage"]})", {"Default"}, 1},
        {"a number in the list", R"({"layers": ["Stage", 3]})", {"Default"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Takes away the file of the previous case; in the first round there is none, and remove
        // then simply returns false.
        std::filesystem::remove(dir.Path() / "SortingLayers.json");
        Resources::ClearCache();
        SortingLayers::Reload();
        // Starts after the reset, so the count covers this case's file alone.
        LogCapture log;
        if (c.file) WriteList(c.file);
        // Read before the errors are counted, so a line logged by this call is included as well.
        EXPECT_EQ(SortingLayers::Names(), c.names);
        EXPECT_EQ(static_cast<int>(log.Texts(LogLevel::Error).size()), c.errors);
    }
}

TEST_F(SortingLayersTest, ARendererFollowsItsLayerByNameAndAnUnknownOneDrawsAsDefault) {
    WriteList(R"({"layers": ["Back", "Default", "Front"]})");
    Engine engine;
    auto& renderer = engine.CreateObject("glass").AddComponent<MeshRenderer>();
    EXPECT_EQ(renderer.SortingLayerName(), "Default");
    // "Default" is not always 0: with "Back" in front of it the index is 1.
    EXPECT_EQ(renderer.SortingLayerIndex(), 1);
    renderer.SetSortingLayerName("Front");
    EXPECT_EQ(renderer.SortingLayerIndex(), 2);

    LogCapture log;
    // A name missing from the list is accepted with one warning, and the index falls back to that
    // of "Default", 1.
    renderer.SetSortingLayerName("Sky");
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
    EXPECT_EQ(renderer.SortingLayerIndex(), 1);
    // The name is kept: once the project has the layer, the renderer is in it.
    SortingLayers::Set({"Back", "Default", "Front", "Sky"});
    // The index went from 1 to 3 with no new call on the renderer: it follows the kept name and
    // the list as it is now.
    EXPECT_EQ(renderer.SortingLayerIndex(), 3);
    // A copy keeps layer and order.
    renderer.sortingOrder = 4;
    // The layer travels as a name, so the copy keeps "Sky" itself and not merely its index.
    auto* copy = engine.Instantiate(renderer.Owner()).GetComponent<MeshRenderer>();
    EXPECT_EQ(copy->SortingLayerName(), "Sky");
    EXPECT_EQ(copy->sortingOrder, 4);
}
