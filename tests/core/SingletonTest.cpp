// Singletons made by providers: one instance per class, bound in the container, told when they are made, wake
// and go; component singletons on their own scene object, duplicates removed.
#include "core/InstanceContainer.h"
#include "core/Singleton.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/resources/ComponentFields.h"
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using core::InstanceContainer;

namespace {

// Order log shared by the classes below. Tests compare the whole list, so an extra, missing or
// misplaced call fails them.
std::vector<std::string> g_calls;

// Records construction and creation as separate entries, so a test can see that the callback comes
// after the constructor and how often each ran.
struct Registry : core::GeneralDefaultSingleton<Registry>, core::ISingletonCreateHandler {
    Registry() { g_calls.push_back("constructed"); }
    void OnSingletonCreated() override { g_calls.push_back("created"); }
};

struct Adopted : core::GeneralDefaultSingleton<Adopted>, core::ISingletonCreateHandler {
    void OnSingletonCreated() override { g_calls.push_back("adopted created"); }
};

// Knows which of its objects are alive, so a test can tell a live instance from a destroyed one.
struct Ledger : core::GeneralDefaultSingleton<Ledger> {
    // The set holds raw addresses and owns nothing. A new object may reuse the address of a freed
    // one, so membership says that something lives there now, not that it is the same object as
    // before.
    Ledger() { live.insert(this); }
    ~Ledger() override { live.erase(this); }
    static bool IsAlive(const Ledger* ledger) { return live.contains(ledger); }
    inline static std::set<const Ledger*> live;
};
struct NotALedger {};

struct Missing;
// Missing is only declared above because the provider needs its name as a template argument, while
// Missing needs the finished provider in its own base class.
struct NoProvider : core::ISingletonProvider<Missing> {
    std::shared_ptr<Missing> ProvideSingleton() override {
        g_calls.push_back("provider asked");
        return nullptr;
    }
};
struct Missing : core::GeneralSingleton<Missing, NoProvider> {};

// One class per test: a component singleton's state outlives the engine it lived in.
template <int N>
struct Stagehand : core::MonoDefaultSingleton<Stagehand<N>>,
                   core::ISingletonCreateHandler,
                   core::IMonoSingletonAwakeHandler,
                   core::IMonoSingletonDestroyHandler {
    void OnSingletonCreated() override { g_calls.push_back("created"); }
    void OnSingletonAwake() override { g_calls.push_back("awake"); }
    void OnSingletonDestroy() override { g_calls.push_back("destroy"); }
};

// Turns off two defaults at once: the instance stays bound to its scene, and a duplicate loses
// only its component while its scene object stays.
template <int N>
struct LocalHand : core::MonoDefaultSingleton<LocalHand<N>> {
protected:
    [[nodiscard]] bool IsGlobal() const override { return false; }
    [[nodiscard]] bool DestroySceneObjectIfDuplicate() const override { return false; }
};

class SingletonTest : public ::testing::Test {
protected:
    // The container is emptied first and the log second, so nothing recorded while old bindings go
    // can leak into the next test's list.
    SingletonTest() {
        InstanceContainer::Clear();
        g_calls.clear();
    }
    ~SingletonTest() override { InstanceContainer::Clear(); }
    // A member is built before the constructor's body runs, so capturing has already begun when
    // the container is cleared.
    engine::LogCapture log;
};

TEST_F(SingletonTest, APlainSingletonIsMadeOnceBoundAndToldOnce) {
    Registry* first = Registry::Instance();
    Registry* second = Registry::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // The second read adds no entry: two calls to Instance give one constructor call and one
    // callback.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"constructed", "created"}));
    EXPECT_EQ(InstanceContainer::Get<Registry>(), first);
    Registry::ReleaseInstance();
}

TEST_F(SingletonTest, AnObjectBoundBeforehandIsAdoptedWithoutAProvider) {
    // The test keeps its own shared_ptr, so the address it compares with stays valid whatever the
    // container does.
    auto bound = std::make_shared<Adopted>();
    InstanceContainer::Bind(bound);
    EXPECT_EQ(Adopted::Instance(), bound.get());
    EXPECT_TRUE(g_calls.empty()) << "no creation, so no OnSingletonCreated";
    Adopted::ReleaseInstance();
}

TEST_F(SingletonTest, AProviderThatGivesNothingIsTriedAndReportedOnEveryRead) {
    // A null result is not remembered. Two reads ask the provider twice and write two error lines,
    // which the two counts below confirm.
    EXPECT_EQ(Missing::Instance(), nullptr);
    EXPECT_EQ(Missing::Instance(), nullptr);
    EXPECT_EQ(log.Count("SingletonUtil->Create: can NOT create singleton [Missing] by provider [NoProvider]"), 2);
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(SingletonTest, AnInstanceUnboundOrReplacedInTheContainerIsNeverHandedOutAfterItsDestruction) {
    Ledger* first = Ledger::Instance();
    ASSERT_TRUE(Ledger::IsAlive(first));

    // The container owned it: unbinding destroys it, and the next read makes a new one.
    InstanceContainer::UnbindAll(first);
    Ledger* second = Ledger::Instance();
    // The new pointer is not compared with the first one, since the allocator may hand out the
    // same address again. Being alive is what counts.
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(Ledger::IsAlive(second));
    EXPECT_EQ(InstanceContainer::Get<Ledger>(), second);

    // A forced bind of another object takes over the type: the singleton follows the container.
    auto replacement = std::make_shared<Ledger>();
    InstanceContainer::Rebind(replacement);
    // The singleton class holds no stale pointer to the second object: the read gives whatever the
    // container has bound under the type now.
    EXPECT_EQ(Ledger::Instance(), replacement.get());
    EXPECT_TRUE(Ledger::IsAlive(Ledger::Instance()));
    Ledger::ReleaseInstance();
}

TEST_F(SingletonTest, AnotherClassBoundUnderTheTypeGivesNoInstanceRatherThanARefusedOne) {
    auto squatter = std::make_shared<NotALedger>();
    // The explicit type list puts an object of an unrelated class under Ledger's key, so the
    // container has an entry there that cannot serve as a Ledger.
    InstanceContainer::Bind(squatter, {typeid(Ledger)});
    // Taken as a baseline instead of assuming zero. A Ledger made and then refused inside Instance
    // must be gone again when the call returns.
    const std::size_t liveBefore = Ledger::live.size();

    EXPECT_EQ(Ledger::Instance(), nullptr);
    EXPECT_EQ(Ledger::live.size(), liveBefore) << "the refused object must not outlive the call";
    EXPECT_TRUE(
        log.Contains("SingletonUtil->Create: can NOT bind singleton [Ledger], its type is bound to another "
                     "instance"));

    // Once the type is free again, the singleton is made as usual.
    InstanceContainer::UnbindAll(squatter.get());
    EXPECT_TRUE(Ledger::IsAlive(Ledger::Instance()));
    Ledger::ReleaseInstance();
}

TEST_F(SingletonTest, DefaultResourcePathNamesTheClass) {
    // Registry sits in an unnamed namespace, yet the path has the bare class name only.
    EXPECT_EQ(core::SingletonUtil::DefaultResourcePath<Registry>(), "singleton/Registry");
}

TEST_F(SingletonTest, AComponentSingletonLivesOnItsOwnObjectAcrossScenesUntilDestroyed) {
    using Hand = Stagehand<1>;
    engine::Engine engine;
    Hand* hand = Hand::Instance();
    ASSERT_NE(hand, nullptr);
    // The template argument is dropped from the object's name: Stagehand<1> gives
    // "_Singleton_Stagehand".
    EXPECT_EQ(hand->Owner().Name(), "_Singleton_Stagehand");
    // The provider adds the component, which wakes during that call. The created callback can only
    // follow once the provider has returned, hence this order.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"awake", "created"})) << "it wakes inside the provider call";
    EXPECT_TRUE(Hand::IsCreatedByProvider());
    EXPECT_EQ(InstanceContainer::Get<Hand>(), hand);

    engine.UnloadScene();
    EXPECT_EQ(Hand::Instance(), hand) << "a global singleton survives the scene change";

    // Destroys at once, without a step. The hand pointer dangles from here on, so the checks below
    // go through the class, the container and the engine only.
    engine.DestroyImmediate(&hand->Owner());
    EXPECT_EQ(g_calls.back(), "destroy");
    // After its destruction the class answers null instead of asking the provider again. This
    // lasts until another component of the class wakes, as the end of the test shows.
    EXPECT_EQ(Hand::Instance(), nullptr) << "gone: nothing is made again";
    EXPECT_TRUE(Hand::IsOnDestroying());
    EXPECT_FALSE(Hand::IsCreatedByProvider());
    EXPECT_EQ(InstanceContainer::Get<Hand>(), nullptr);
    EXPECT_EQ(engine.Find("_Singleton_Stagehand"), nullptr);

    g_calls.clear();
    auto& woken = engine.CreateObject("Placed").AddComponent<Hand>();
    EXPECT_EQ(Hand::Instance(), &woken) << "a new component that wakes becomes the instance";
    // No provider call surrounds this one: the waking component binds itself and is told it was
    // created before its awake callback, the reverse of the order above.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"created", "awake"})) << "woken in a scene: bound and created first";
}

TEST_F(SingletonTest, ADuplicateGoesWithItsObjectAndLeavesTheInstanceAlone) {
    using Hand = Stagehand<2>;
    engine::Engine engine;
    auto& first = engine.CreateObject("First").AddComponent<Hand>();
    auto& duplicateObject = engine.CreateObject("Second");
    duplicateObject.AddComponent<Hand>();
    // One step is run before looking, so that a removal left to the end of the frame has taken
    // place.
    engine.Step(1.0f / 60.0f);
    EXPECT_TRUE(
        log.Contains("Stagehand->DestroyDuplicate: destroy self [Second] because instance [First] ALREADY "
                     "exists."));
    // With the default flags the whole scene object of the duplicate goes, not just the component.
    // The first instance keeps both its place and its binding.
    EXPECT_EQ(engine.Find("Second"), nullptr);
    EXPECT_EQ(Hand::Instance(), &first);
    EXPECT_EQ(InstanceContainer::Get<Hand>(), &first);
}

TEST_F(SingletonTest, WithTheFlagOffADuplicateGoesAloneAndALocalInstanceEndsWithTheScene) {
    using Hand = LocalHand<1>;
    engine::Engine engine;
    auto& first = engine.CreateObject("First").AddComponent<Hand>();
    engine.CreateObject("Second").AddComponent<Hand>();
    engine.Step(1.0f / 60.0f);
    engine::SceneObject* second = engine.Find("Second");
    ASSERT_NE(second, nullptr) << "only the component goes";
    EXPECT_EQ(second->GetComponent<Hand>(), nullptr);
    EXPECT_EQ(Hand::Instance(), &first);

    // The same call leaves a global singleton alive in the test of Stagehand<1>. Here IsGlobal is
    // false, so the instance goes with the scene.
    engine.UnloadScene();
    EXPECT_EQ(Hand::Instance(), nullptr) << "a scene-bound instance went with its scene";
}

struct Tuning : core::ScriptableResourceDefaultSingleton<Tuning> {
    bool loud = false;
};

TEST_F(SingletonTest, AnAssetSingletonWithoutItsFileIsAnEmptyOneWithAWarning) {
    // Nothing can be loaded for this class, so the provider falls back to a default-made object,
    // and loud keeps its initial value false.
    Tuning* tuning = Tuning::Instance();
    ASSERT_NE(tuning, nullptr);
    EXPECT_FALSE(tuning->loud);
    EXPECT_TRUE(
        log.Contains("ScriptableResourceSingletonProvider->ProvideSingleton: can NOT load from resource path "
                     "singleton/Tuning, provide default."));
    EXPECT_EQ(Tuning::Instance(), tuning);
    // The fallback is kept as the instance: the second read returns the same pointer and does not
    // try to load again, so there is one warning, not two.
    EXPECT_EQ(log.CountContaining("can NOT load"), 1);
    Tuning::ReleaseInstance();
}

// Spotlight has a template among the fixtures and Floodlight has none, which gives one class for
// success and one for failure.
struct Spotlight : core::MonoResourceDefaultSingleton<Spotlight> {};
struct Floodlight : core::MonoResourceDefaultSingleton<Floodlight> {};

TEST_F(SingletonTest, AResourceComponentSingletonIsACloneOfItsTemplate) {
    engine::Engine engine;
    // Registers the component under the name by which a template can ask for it. This has to
    // happen before the first read loads the template.
    engine::ComponentFields<Spotlight>("Spotlight");
    engine::Resources::SetRoot(ENCORE_TEST_FIXTURES);
    Spotlight* spotlight = Spotlight::Instance();
    ASSERT_NE(spotlight, nullptr);
    // The object's name comes from the template, unlike the "_Singleton_" name of a component
    // singleton made from nothing.
    EXPECT_EQ(spotlight->Owner().Name(), "SpotlightRig");
    EXPECT_EQ(InstanceContainer::Get<Spotlight>(), spotlight);

    // Unlike the asset singleton above, a missing file gives no default here: the read returns
    // null and logs an error.
    EXPECT_EQ(Floodlight::Instance(), nullptr) << "no template at singleton/Floodlight";
    EXPECT_TRUE(
        log.Contains("SingletonUtil->Create: can NOT create singleton [Floodlight] by provider "
                     "[ComponentResourceSingletonProvider]"));
}

}  // namespace
