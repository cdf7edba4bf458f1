// Buttons whose clicks are bound in the file: pressed through the scripted pointer, on the scene and on copies.
#include "UiFixture.h"

#include "engine/resources/ComponentFields.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneManager.h"
#include "engine/resources/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiComponents.h"

using namespace engine;

namespace {

// Stands for a screen's view: a plain handler and one that takes the move number from the file.
class Tally : public Component {
public:
    int count = 0;
    std::vector<int> picks;
    void Count() { ++count; }
    void Pick(int move) { picks.push_back(move); }
};

class Binding : public uitest::UiTest {
protected:
    Binding() {
        RegisterUiComponents();
        ComponentFields<Tally>("Tally").Method("Count", &Tally::Count).Method("Pick", &Tally::Pick);
        Resources::SetRoot(ENCORE_TEST_FIXTURES);
        engine.DestroyImmediate(&canvasObject);  // the file brings its own canvas
    }
    ~Binding() override { Resources::SetRoot("."); }

    void TapOn(const char* path) {
        script.Tap(ScreenCentre(engine.Find(path)->GetNode()), 0);
        Frame(3);
    }
};

TEST_F(Binding, ClickCallsTheMethodBoundInTheFileAndBadBindingsAreOneLineEach) {
    LogCapture log;
    ASSERT_TRUE(engine.GetSubsystem<SceneManager>().LoadScene("Bound"));
    Frame();
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{
                  "Bound.scene.json: /objects/4/components/1/fields/onClick/1/target: no object 'bored' in this file "
                  "to call 'Count' on",
                  "Bound.scene.json: /objects/4/components/1/fields/onClick/2/target: object 'board' has no "
                  "component with a method 'Cuont'"}));
    auto* tally = engine.Find("Board")->GetComponent<Tally>();
    ASSERT_NE(tally, nullptr);

    TapOn("Canvas/Start");
    EXPECT_EQ(tally->count, 1);
    TapOn("Canvas/Move3");
    TapOn("Canvas/Move7");
    EXPECT_EQ(tally->picks, (std::vector<int>{3, 7})) << "each button passes its own number";
    EXPECT_EQ(tally->count, 2) << "the good binding after the bad ones still runs";

    // Code may still listen as well; the file's calls come first.
    std::vector<std::string> order;
    auto* start = engine.Find("Canvas/Start")->GetComponent<Button>();
    EXPECT_TRUE(start->onClick.HasSubscribers());
    start->onClick.Add([&] { order.push_back(tally->count == 3 ? "after the bound call" : "before it"); });
    TapOn("Canvas/Start");
    EXPECT_EQ(order, std::vector<std::string>{"after the bound call"});
}

TEST_F(Binding, CopiesOfATemplateCallTheirOwnObjects) {
    engine.CreateObject("Canvas").AddComponent<Canvas>();
    const auto row = Resources::Load<Template>("MoveRow");
    ASSERT_NE(row, nullptr);
    Node& canvasNode = engine.Find("Canvas")->GetNode();
    SceneObject& first = row->Instantiate(&canvasNode);
    SceneObject& second = row->Instantiate(&canvasNode);
    first.GetNode().Rect().anchoredPosition = {100, 100};
    second.GetNode().Rect().anchoredPosition = {300, 100};
    second.SetName("Row2");
    Frame();

    TapOn("Canvas/Row2/Go");
    EXPECT_TRUE(first.GetComponent<Tally>()->picks.empty());
    EXPECT_EQ(second.GetComponent<Tally>()->picks, std::vector<int>{1});
    TapOn("Canvas/Row/Go");
    EXPECT_EQ(first.GetComponent<Tally>()->picks, std::vector<int>{1});
    EXPECT_TRUE(row->Root()->GetComponent<Tally>()->picks.empty()) << "nothing calls into the prototype";

    // A copy of a live copy binds to the newest copy too.
    SceneObject& third = engine.Instantiate(second, &canvasNode);
    third.GetComponent<Tally>()->picks.clear();  // a copy takes the tally's values along
    third.SetName("Row3");
    third.GetNode().Rect().anchoredPosition = {500, 100};
    Frame();
    TapOn("Canvas/Row3/Go");
    EXPECT_EQ(third.GetComponent<Tally>()->picks, std::vector<int>{1});
    EXPECT_EQ(second.GetComponent<Tally>()->picks, std::vector<int>{1});
}

}  // namespace
