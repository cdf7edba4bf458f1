// A screen written as a scene file (the example of docs/ui.md) loads, lays out and answers taps; a copy of its
// button points at its own graphic.
#include "UiFixture.h"

#include "engine/resources/Resources.h"
#include "engine/resources/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"

using namespace engine;

namespace {

class SceneFile : public uitest::UiTest {
protected:
    SceneFile() {
        RegisterUiComponents();
        RegisterUiComponents();  // twice is harmless
        Resources::SetRoot(ENCORE_TEST_FIXTURES);
        engine.DestroyImmediate(&canvasObject);  // the file brings its own canvas
    }
};

TEST_F(SceneFile, ButtonScreenLoadsAndClicks) {
    Platform::SetScreenSize(1080, 1920);
    ASSERT_TRUE(engine.GetSubsystem<SceneManager>().LoadScene("TapToStart"));
    Frame();

    SceneObject* start = engine.Find("Canvas/TapToStart");
    ASSERT_NE(start, nullptr);
    Button* button = start->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->targetGraphic.get(), start->GetComponent<Image>());
    EXPECT_FLOAT_EQ(button->colors.pressedColor.r, 0.8f);
    EXPECT_EQ(start->GetComponent<Image>()->type, ImageType::Sliced);
    Text* label = engine.Find("Canvas/TapToStart/Label")->GetComponent<Text>();
    EXPECT_EQ(label->text, "Tap to start");
    EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);

    // Bottom-centre anchor, 200 units up, on a canvas scaled by 1.44.
    const glm::vec2 centre = ScreenCentre(start->GetNode());
    EXPECT_NEAR(centre.x, 540.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 200 * 1.44f, 1e-3f);
    // The level markers sit in a row, in file order, centred under the top edge.
    const SceneObject* levels = engine.Find("Canvas/LevelRoot");
    EXPECT_NEAR(ScreenCentre(levels->GetNode().Child(0)->Owner().GetNode()).x, 540 - 80 * 1.44f, 1e-3f);
    EXPECT_NEAR(ScreenCentre(levels->GetNode().Child(2)->Owner().GetNode()).x, 540 + 80 * 1.44f, 1e-3f);

    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    script.Tap(centre + glm::vec2(0, 20), 0);  // on the label, which takes no hits: the button's image does
    Frame(3);
    EXPECT_EQ(clicks, 1);

    // A copy is a button of its own: its graphic is the copy's image and nobody listens to it yet.
    SceneObject& copy = engine.Instantiate(*start, &engine.Find("Canvas")->GetNode());
    Button* copied = copy.GetComponent<Button>();
    EXPECT_EQ(copied->targetGraphic.get(), copy.GetComponent<Image>());
    EXPECT_FALSE(copied->onClick.HasSubscribers());
}

}  // namespace
