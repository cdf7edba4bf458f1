#pragma once
// Components the resource tests build from files, and a journal of the hooks they see.
#include "engine/core/Engine.h"
#include "engine/resources/ComponentFields.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneManager.h"
#include "engine/resources/Template.h"
#include "engine/resources/TextAsset.h"

#include <string>
#include <vector>

namespace restest {

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> lines;
    return lines;
}

// Writes each hook it receives into the journal, as "label:Hook".
class Probe : public engine::Component {
public:
    std::string label;
    engine::Ref<Probe> peer;

    void OnCreate() override {
        // Fields and references are in place before the first hook.
        Journal().push_back(label + ":Create" + (peer ? "(peer " + peer->label + ")" : ""));
    }
    void OnEnable() override { Journal().push_back(label + ":Enable"); }
    void OnStart() override { Journal().push_back(label + ":Start"); }
    void OnDisable() override { Journal().push_back(label + ":Disable"); }
    void OnDestroy() override { Journal().push_back(label + ":Destroy"); }
};

class Linker : public engine::Component {
public:
    engine::Ref<engine::SceneObject> target;
    engine::Ref<engine::Node> node;
    engine::Ref<Probe> probe;
    std::vector<engine::Ref<engine::SceneObject>> list;
    std::shared_ptr<const engine::TextAsset> text;
    std::shared_ptr<const engine::Template> spawn;
};

// Asks for another scene from inside its own update (or its OnCreate), then keeps using itself.
class SceneSwitcher : public engine::Component {
public:
    std::string next;
    bool atCreate = false;
    bool asked = false;
    void OnCreate() override {
        if (atCreate) Switch();
    }
    void OnUpdate() override { Switch(); }

private:
    void Switch() {
        if (next.empty()) return;
        const std::string scene = next;
        next.clear();
        engine::Engine::Current().GetSubsystem<engine::SceneManager>().LoadScene(scene);
        asked = true;
    }
};

inline void RegisterTestComponents() {
    engine::ComponentFields<Probe>("Probe").Field("label", &Probe::label).Field("peer", &Probe::peer);
    engine::ComponentFields<Linker>("Linker")
        .Field("target", &Linker::target)
        .Field("node", &Linker::node)
        .Field("probe", &Linker::probe)
        .Field("list", &Linker::list)
        .Field("text", &Linker::text)
        .Field("spawn", &Linker::spawn);
    engine::ComponentFields<SceneSwitcher>("SceneSwitcher")
        .Field("next", &SceneSwitcher::next)
        .Field("atCreate", &SceneSwitcher::atCreate);
}

// Points the resource root at the fixtures for one test and forgets what it cached.
class FixtureRoot {
public:
    FixtureRoot() {
        RegisterTestComponents();
        Journal().clear();
        engine::Resources::SetRoot(ENCORE_TEST_FIXTURES);
    }
    ~FixtureRoot() { engine::Resources::SetRoot("."); }
};

}  // namespace restest
