// Event fields read from a file: a method given the event's own value, the argument checks, and a copy's calls.
#include "engine/resources/ComponentFields.h"
#include "engine/resources/Template.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class LevelPicker : public Component {
public:
    Event<int> picked;
    Event<> tapped;
};

class Board : public Component {
public:
    std::vector<std::string> calls;
    void SetLevel(int level) { calls.push_back("level " + std::to_string(level)); }
    void Say(std::string text) { calls.push_back(text); }
    void Flag(bool on) { calls.push_back(on ? "on" : "off"); }
};

// The names given here are the ones the JSON below uses for types, fields and methods, so this
// runs before the document is read.
void RegisterEventTypes() {
    ComponentFields<LevelPicker>("LevelPicker")
        .Field("picked", &LevelPicker::picked)
        .Field("tapped", &LevelPicker::tapped);
    ComponentFields<Board>("Board")
        .Method("SetLevel", &Board::SetLevel)
        .Method("Say", &Board::Say)
        .Method("Flag", &Board::Flag);
}

}  // namespace

TEST(EventField, ConstantsOrTheEventsOwnValueAndBadArgumentsAreOneLineEach) {
    RegisterEventTypes();
    Engine engine;
    LogCapture log;
    // "picked" binds Say with a constant and SetLevel without one, which leaves the event's own
    // int to be passed. Under "tapped" the first three bindings are wrong in different ways: an
    // int method with no value to take, 1 for a bool, and an unknown key.
    const auto document = nlohmann::json::parse(R"({"objects": [
      {"id": "root", "name": "Root", "components": [{"type": "Board"}, {"type": "LevelPicker", "fields": {
        "picked": [{"target": "root", "method": "SetLevel"}, {"target": "root", "method": "Say", "arg": "picked"}],
        "tapped": [{"target": "root", "method": "SetLevel"},
                   {"target": "root", "method": "Flag", "arg": 1},
                   {"target": "root", "method": "Say", "arg": "tap", "extra": 2},
                   {"target": "root", "method": "Flag", "arg": true}]}}]}
    ]})");
    const auto made = Template::FromJson(document, "picker.template.json");
    // A faulty binding costs its own error line, not the whole template.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(
        log.Texts(LogLevel::Error),
        (std::vector<std::string>{
            "picker.template.json: /objects/0/components/1/fields/tapped/0: method 'SetLevel' needs an "
            "\"arg\": an int",
            "picker.template.json: /objects/0/components/1/fields/tapped/1/arg: method 'Flag' takes true or "
            "false, got 1",
            "picker.template.json: /objects/0/components/1/fields/tapped/2/extra: unknown key 'extra' in a binding"}));

    SceneObject& copy = made->Instantiate();
    auto* picker = copy.GetComponent<LevelPicker>();
    picker->picked.Invoke(3);
    picker->tapped.Invoke();
    // Invoke(3) yields "level 3" and the constant "picked"; of the tapped bindings just the fourth
    // was kept, and it adds "on".
    EXPECT_EQ(copy.GetComponent<Board>()->calls, (std::vector<std::string>{"level 3", "picked", "on"}));
    // In the copy, the target "root" means the copy's own Board; calls that still went to the
    // prototype would show up here.
    EXPECT_TRUE(made->Root()->GetComponent<Board>()->calls.empty());
}
