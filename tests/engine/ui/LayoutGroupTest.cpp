// Layout groups and content fitters as list screens use them: entries in creation order, gaps closed when
// entries go, the content sized to its entries.
#include "UiFixture.h"

#include "engine/ui/LayoutGroup.h"

#include <gmock/gmock.h>

using namespace engine;
using ::testing::ElementsAre;
using ::testing::Pointwise;

namespace {

MATCHER(Near, "") {
    return std::abs(std::get<0>(arg) - std::get<1>(arg)) < 1e-3f;
}

class Layout : public uitest::UiTest {
protected:
    SceneObject& list = Box("List", {375, 667}, {400, 600});

    SceneObject& Entry(const std::string& name, glm::vec2 size) {
        SceneObject& entry = engine.CreateObject(name, &list.GetNode());
        entry.GetNode().Rect().sizeDelta = size;
        return entry;
    }
    // Entry centres in screen pixels, in sibling order.
    std::vector<float> Centres(int axis) const {
        std::vector<float> centres;
        for (const Node* child : list.GetNode().Children()) centres.push_back(ScreenCentre(*child)[axis]);
        return centres;
    }
};

TEST_F(Layout, VerticalGroupStacksEntriesAndClosesTheGapOfADestroyedOne) {
    auto& group = list.AddComponent<VerticalLayoutGroup>();
    group.spacing = 10;
    group.padding.top = 5;
    SceneObject& first = Entry("First", {200, 50});
    SceneObject& middle = Entry("Middle", {200, 50});
    SceneObject& last = Entry("Last", {200, 50});
    Frame();
    // The list's top edge is at 667 + 300; entries hang from it in creation order.
    EXPECT_THAT(Centres(1), Pointwise(Near(), std::vector<float>{967 - 30, 967 - 90, 967 - 150}));
    EXPECT_FLOAT_EQ(ScreenCentre(first.GetNode()).x, 275.0f);  // upper-left alignment

    engine.Destroy(&middle);
    Frame();  // gone at the end of this frame
    Frame();  // the next pass closes the gap
    EXPECT_THAT(Centres(1), Pointwise(Near(), std::vector<float>{967 - 30, 967 - 90}));
    EXPECT_FLOAT_EQ(ScreenCentre(last.GetNode()).y, 967 - 90);

    // Deactivated entries leave the layout too; added ones join at the end.
    first.SetActive(false);
    SceneObject& added = Entry("Added", {200, 50});
    Frame();
    EXPECT_NEAR(ScreenCentre(last.GetNode()).y, 967 - 30, 1e-3f);
    EXPECT_NEAR(ScreenCentre(added.GetNode()).y, 967 - 90, 1e-3f);
}

TEST_F(Layout, GroupAddedOrTakenOffAfterTheListWasLaidOutCountsFromTheNextPass) {
    SceneObject& first = Entry("First", {200, 50});
    SceneObject& second = Entry("Second", {200, 50});
    Frame(2);
    EXPECT_THAT(Centres(1), Pointwise(Near(), std::vector<float>{667, 667}));

    auto& group = list.AddComponent<VerticalLayoutGroup>();
    Frame();
    EXPECT_THAT(Centres(1), Pointwise(Near(), std::vector<float>{967 - 25, 967 - 75}));

    // Without the group, a move made by code stands.
    engine.DestroyImmediate(&group);
    second.GetNode().SetLocalPosition({0, -200, 0});
    Frame(2);
    EXPECT_NEAR(ScreenCentre(second.GetNode()).y, 667 - 200, 1e-3f);
    EXPECT_NEAR(ScreenCentre(first.GetNode()).y, 967 - 25, 1e-3f);
}

TEST_F(Layout, HorizontalGroupAlignsAndSpreadsEntries) {
    auto& group = list.AddComponent<HorizontalLayoutGroup>();
    group.spacing = 20;
    group.childAlignment = TextAnchor::MiddleCenter;
    for (const char* name : {"A", "B", "C"}) Entry(name, {80, 40});
    Frame();
    // 3 x 80 + 2 x 20 = 280 wide, centred in the 400 wide list.
    EXPECT_THAT(Centres(0), Pointwise(Near(), std::vector<float>{375 - 100, 375, 375 + 100}));
    EXPECT_THAT(Centres(1), Pointwise(Near(), std::vector<float>{667, 667, 667}));

    // Controlled and force-expanded, the entries share the width between them.
    group.childControlWidth = true;
    group.childForceExpandWidth = true;
    Frame();
    const float width = (400 - 2 * 20) / 3.0f;
    for (const Node* child : list.GetNode().Children()) EXPECT_NEAR(RectLayout::LocalRect(*child).width, width, 1e-3f);
    EXPECT_NEAR(Centres(0)[0], 175 + width / 2, 1e-3f);
}

TEST_F(Layout, GridWithFixedColumnsAndAFittedContent) {
    auto& grid = list.AddComponent<GridLayoutGroup>();
    grid.cellSize = {100, 100};
    grid.spacing = {10, 10};
    grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid.constraintCount = 2;
    list.AddComponent<ContentSizeFitter>().verticalFit = FitMode::PreferredSize;
    for (int i = 0; i < 5; ++i) Entry("Cell" + std::to_string(i), {10, 10});
    Frame();
    // Three rows of two: 3 x 100 + 2 x 10 high, growing down and up from the centre pivot.
    EXPECT_NEAR(RectLayout::LocalRect(list.GetNode()).height, 320.0f, 1e-3f);
    const float top = 667 + 160;
    EXPECT_THAT(Centres(0), Pointwise(Near(), std::vector<float>{225, 335, 225, 335, 225}));
    EXPECT_THAT(Centres(1), Pointwise(Near(), std::vector<float>{top - 50, top - 50, top - 160, top - 160, top - 270}));
    for (const Node* child : list.GetNode().Children())
        EXPECT_EQ(RectLayout::LocalRect(*child).Size(), glm::vec2(100, 100));
}

TEST_F(Layout, FitterSizesAListToItsEntriesAndLayoutElementsOverride) {
    auto& group = list.AddComponent<VerticalLayoutGroup>();
    group.spacing = 5;
    group.padding = RectOffset{10, 10, 20, 30};
    auto& fitter = list.AddComponent<ContentSizeFitter>();
    fitter.horizontalFit = FitMode::PreferredSize;
    fitter.verticalFit = FitMode::PreferredSize;
    Entry("A", {120, 40});
    Entry("B", {160, 60});
    Frame();
    EXPECT_NEAR(RectLayout::LocalRect(list.GetNode()).width, 180.0f, 1e-3f);
    EXPECT_NEAR(RectLayout::LocalRect(list.GetNode()).height, 20 + 40 + 5 + 60 + 30, 1e-3f);

    // With controlled heights, a layout element's preferred height is what the entry gets.
    group.childControlHeight = true;
    Entry("C", {100, 10}).AddComponent<LayoutElement>().preferredHeight = 70;
    Frame();
    EXPECT_NEAR(RectLayout::LocalRect(*list.GetNode().Find("C")).height, 70.0f, 1e-3f);
    EXPECT_NEAR(RectLayout::LocalRect(*list.GetNode().Find("A")).height, 0.0f, 1e-3f);  // a bare rect prefers nothing
    EXPECT_NEAR(RectLayout::LocalRect(list.GetNode()).height, 20 + 0 + 5 + 0 + 5 + 70 + 30, 1e-3f);
}

}  // namespace
