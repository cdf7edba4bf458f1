// The language choice, the keyed tables and the components that show their texts and sprites.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"
#include "game/GameComponents.h"
#include "game/localization/LanguageSettings.h"
#include "game/localization/LocalizationMgr.h"
#include "game/localization/LocalizationUtils.h"
#include "game/localization/LocalizationViews.h"
#include "tests/game/localization/VisibleText.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// A fresh store and a fresh manager; the device speaks `device` unless a choice is stored.
class LocalizationTest : public ::testing::Test {
protected:
    // The folder carries the process id and the test name, so no test finds another's stored
    // language. The store is opened before any language is asked for, since a stored choice takes
    // precedence over the device.
    void SetUp() override {
        folder = fs::temp_directory_path() / ("encore-localization-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        engine::OpenPrefs(folder);
        engine::Resources::SetRoot(ENCORE_TEST_FIXTURES);
        Device("English");
    }
    // The manager, the language choice and the platform override are reached through static calls
    // and would outlast the fixture, so each is reset here for the next test.
    void TearDown() override {
        LocalizationMgr::ReleaseInstance();
        LanguageSettings::Forget();
        (void)engine::Platform::SetLanguageOverride("");
        engine::ClosePrefs();
        fs::remove_all(folder);
    }
    // Acts like a restart on a device with this language: the remembered choice and the loaded
    // table are dropped, but the store is kept. A test that writes a choice to the store calls
    // this afterwards to have it read.
    static void Device(const char* language) {
        ASSERT_TRUE(engine::Platform::SetLanguageOverride(language));
        LanguageSettings::Forget();
        LocalizationMgr::ReleaseInstance();
    }
    // The first call after a release creates the manager again, with the table of the language
    // chosen at that moment.
    static std::string Text(const std::string& key) { return LocalizationMgr::Instance()->GetLocalization(key); }

    fs::path folder;
    engine::LogCapture log;
};

TEST_F(LocalizationTest, TableEntriesReadAsWritten) {
    // The function table is static too, so the test takes its entry out again at the end.
    LocalizationUtils::Register("Stars", [] { return std::string("***"); });
    const struct {
        const char* key;
        const char* expected;
    } cases[] = {
        {"greeting", "Hello"},                   // the first text of a repeated key stays
        {"sum", "1 + 1 = 2"},                    // the key ends at the first separator
        {"two_lines", "up\ndown"},               // backslash-n is a line break
        {"token", "{script=Missing} and ***!"},  // only registered functions are called
        {"absent", "absent"},                    // a missing key reads as itself
        {"broken line without separator", "broken line without separator"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.key), c.expected) << c.key;
    EXPECT_TRUE(log.Contains("Same value : greeting _ Hi again"));
    // The 4 is the line's place in the table file. The skipped line never becomes an entry, which
    // is why looking up its words above gives the words back.
    EXPECT_TRUE(log.Contains("English:4: no \" = \" between key and text; line skipped"));
    // A key the table lacks (a table cut short, say) is said once, however often it is shown.
    EXPECT_EQ(Text("absent"), "absent");
    // The key has been asked for twice by now, once in the table of cases and once just above, yet
    // a single message is logged.
    EXPECT_EQ(log.Count("English.txt: no text for the key 'absent'; the key is shown"), 1);
    LocalizationUtils::Unregister("Stars");
}

TEST_F(LocalizationTest, TheStoredChoiceWinsOverTheDevice) {
    Device("German");
    EXPECT_EQ(LanguageSettings::Language(), GameLanguage::German) << "nothing stored: the device decides";
    EXPECT_EQ(Text("greeting"), "greeting") << "no German table: keys show";

    // Written straight to the store, past SetLanguage(), as a choice left by an earlier run would
    // be. The Device() call after it makes the language be decided again.
    engine::Prefs().SetString(LanguageSettings::SAVEKEY, "French");
    Device("German");
    EXPECT_EQ(LanguageSettings::Language(), GameLanguage::French);
    EXPECT_EQ(Text("greeting"), "Bonjour\r") << "a CR LF table keeps the CR in its texts";
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty()) << "its blank lines are blank, not faults";
}

TEST_F(LocalizationTest, AStoredNameThatIsNoLanguageFallsBackToTheDevice) {
    // Differs from a valid name only in its first letter, so this also shows that stored names are
    // matched with their case.
    engine::Prefs().SetString(LanguageSettings::SAVEKEY, "french");
    Device("English");
    EXPECT_EQ(LanguageSettings::Language(), GameLanguage::English);
    EXPECT_EQ(log.CountContaining("stored language [french] is NOT a language"), 1);
    EXPECT_EQ(Text("greeting"), "Hello");
}

TEST_F(LocalizationTest, SetLanguageStoresTheChoiceButLoadsNoTable) {
    EXPECT_EQ(Text("greeting"), "Hello");
    // The manager created by the line above stays in place with only English loaded, so the lookup
    // below gives the key, not even the old "Hello". A caller that wants the new texts has to
    // release the manager after the change, as the fit test below does.
    LanguageSettings::SetLanguage(GameLanguage::French);
    EXPECT_EQ(engine::Prefs().GetString(LanguageSettings::SAVEKEY), "French");
    EXPECT_EQ(Text("greeting"), "greeting") << "the French table was never loaded";
}

// ---- components ----

class LocalizedViews : public LocalizationTest {
protected:
    void SetUp() override {
        LocalizationTest::SetUp();
        RegisterGameComponents();
    }
    engine::Engine engine;
};

TEST_F(LocalizedViews, TextsShowTheirKeysTextAndAnEmptyKeyTouchesNothing) {
    auto& object = engine.CreateObject("Label");
    auto& text = object.AddComponent<engine::Text>();
    text.text = "as placed";
    object.AddComponent<Localization_View_Text>([](Localization_View_Text& v) { v.LocalizationKey = "greeting"; });
    auto& own = engine.CreateObject("Own").AddComponent<Text_Localization>(
        [](Text_Localization& t) { t.LocalizationKey = "absent"; });
    auto& untouched =
        engine.CreateObject("Plain").AddComponent<Text_Localization>([](Text_Localization& t) { t.text = "kept"; });
    // The first frame runs the components' start-up, which is when the keys are turned into texts.
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(text.text, "Hello");
    EXPECT_EQ(own.text, "absent");
    EXPECT_EQ(untouched.text, "kept");

    // The self-localizing text refreshes when it is disabled too; the companion does not.
    text.text = "changed";
    own.text = "changed";
    object.SetActive(false);
    own.SetEnabled(false);
    EXPECT_EQ(text.text, "changed");
    EXPECT_EQ(own.text, "absent");
}

TEST_F(LocalizedViews, AnImageKeyNamesItsSpriteAndAMissingOneKeepsTheOldSprite) {
    auto& resized = engine.CreateObject("Resized").AddComponent<Image_Localization>([](Image_Localization& i) {
        i.LocalizationKey = "icon";
        i.ResetImageSize = true;
    });
    auto& kept = engine.CreateObject("Kept").AddComponent<Image_Localization>([](Image_Localization& i) {
        i.LocalizationKey = "icon";
        // A size set by hand, so that an unwanted resize to the sprite's own size would show in
        // the width checked below.
        engine::RectLayout::SetSizeDelta(i.GetNode(), {100, 100});
    });
    auto& companionObject = engine.CreateObject("Companion");
    auto& image = companionObject.AddComponent<engine::Image>();
    companionObject.AddComponent<Localization_View_Image>(
        [](Localization_View_Image& v) { v.LocalizationKey = "no_such_sprite"; });
    engine.Step(1.0f / 60.0f);

    ASSERT_NE(resized.sprite, nullptr);
    EXPECT_EQ(resized.GetRect().width, resized.NativeSize().x) << "resized to the sprite's own size";
    ASSERT_NE(kept.sprite, nullptr);
    EXPECT_EQ(kept.GetRect().width, 100.0f) << "ResetImageSize off keeps the size";
    // The image never had a sprite, so null here means that the failed lookup assigned none.
    EXPECT_EQ(image.sprite, nullptr) << "no sprite at the key's path: nothing changes";
}

// The shipped screens carry keys that every shipped language answers.
TEST_F(LocalizedViews, TheShippedMainScreenSpeaksTheStoredLanguage) {
    // Replaces the fixture tables chosen in the base SetUp() with the shipped ones; this has to
    // come before the first lookup loads a table.
    engine::Resources::SetRoot(ENCORE_ASSETS_DIR);
    engine::Prefs().SetString(LanguageSettings::SAVEKEY, "French");
    // The device is set to a different language from the stored one, so the French texts below can
    // only come from the stored choice.
    Device("English");
    const auto screen = engine::Resources::Load<engine::Template>("ui/MainSceneUI");
    ASSERT_NE(screen, nullptr);
    engine::SceneObject& copy = engine.Instantiate(*screen->Root());
    // The start button shows itself later in the game; show everything at once here.
    for (auto* view : copy.GetComponentsInChildren<Localization_View_Text>(true))
        for (engine::SceneObject* o = &view->Owner(); o; o = o->Parent()) o->SetActive(true);
    engine.Step(1.0f / 60.0f);
    std::vector<std::string> shown;
    // Inactive objects are included, and a view without a text beside it is passed over.
    for (auto* view : copy.GetComponentsInChildren<Localization_View_Text>(true))
        if (auto* text = view->GetComponent<engine::Text>()) shown.push_back(text->text);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Le public\nveut"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "TOUCHE POUR COMMENCER"), shown.end());
}

// The box a prototype's rect gets on the game's canvas (750 wide, portrait): each size is its share of the
// parent's size plus its own delta.
glm::vec2 BoxOnCanvas(const engine::Node& node, glm::vec2 canvas) {
    const engine::RectData* rect = node.RectOrNull();
    if (!rect) return canvas;
    // Works up to the root first, whose parent is the canvas itself; a node without a rect counts
    // as the full canvas.
    const glm::vec2 parent = node.Parent() ? BoxOnCanvas(*node.Parent(), canvas) : canvas;
    // With a parent 750 wide, anchors 0 and 1 and a delta of -100 give 750 x 1 - 100 = 650. With
    // both anchors at 0.5 the parent's share is 0 and the delta alone is the size.
    return parent * (rect->anchorMax - rect->anchorMin) + rect->sizeDelta;
}

// Every keyed text of the shipped screens fits its box in every shipped language: no line cut off below, no line
// running out at the sides.
TEST_F(LocalizedViews, EveryShippedTextFitsItsBoxInEveryLanguage) {
    engine::Resources::SetRoot(ENCORE_ASSETS_DIR);
    auto& canvasObject = engine.CreateObject("Canvas");
    auto& canvas = canvasObject.AddComponent<engine::Canvas>();
    canvas.referenceResolution = {750, 1334};
    canvas.matchWidthOrHeight = 0;
    // The width is fixed at 750 and the height follows from a 960 to 540 screen: 750 x 960 / 540 =
    // 1333.3, slightly less than the reference height of 1334.
    const glm::vec2 canvasSize{750.0f, 750.0f * 960.0f / 540.0f};
    for (const char* language : {"English", "French", "German", "Spanish", "Russian"}) {
        // The parsed result is used without a check, so the list above may hold only names that
        // ParseGameLanguage() knows.
        LanguageSettings::SetLanguage(*ParseGameLanguage(language));
        // Setting the language loads no table; releasing the manager makes the next Instance()
        // load the one for this language.
        LocalizationMgr::ReleaseInstance();
        for (const char* screen : {"ui/MainSceneUI", "ui/CreatePoleDanceUI", "ui/SelectOutfitUI", "ui/SelectShoesUI",
                                   "ui/OnShowUI", "ui/ResultUI", "ui/LockPanel"}) {
            const auto prototype = engine::Resources::Load<engine::Template>(screen);
            ASSERT_NE(prototype, nullptr) << screen;
            // Reads the views from the prototype itself, hidden ones included, so no screen has to
            // be opened or stepped.
            for (const auto* view : prototype->Root()->GetComponentsInChildren<Localization_View_Text>(true)) {
                const auto* placed = view->GetComponent<engine::Text>();
                ASSERT_NE(placed, nullptr) << screen << " " << view->LocalizationKey;
                // The same text alone on the canvas, in a box of the size it has on the screen.
                auto& object = engine.CreateObject("Probe", &canvasObject.GetNode());
                const glm::vec2 box = BoxOnCanvas(view->GetNode(), canvasSize);
                // The delta is the full size only while the probe's two anchors coincide; with
                // stretched anchors the canvas's share would be added to it.
                object.GetNode().Rect().sizeDelta = box;
                // Works out the rect at once, since no frame is stepped between creating the probe
                // and measuring its text.
                engine::RectLayout::Apply(object.GetNode());
                // Copies the placed text with its settings, so the probe is laid out as on the
                // screen; only the words are then exchanged for the translation.
                auto& text = object.AddComponent<engine::Text>(*placed);
                text.text = LocalizationMgr::Instance()->GetLocalization(view->LocalizationKey);
                const auto& layout = text.Layout();
                const std::string where = std::string(language) + " " + screen + " " + view->LocalizationKey;
                // Spaces and line breaks are left out so that the count can be compared with the
                // visible characters of the text. Fewer glyphs than characters means that the
                // layout dropped some, which is how a text too tall for its box is noticed.
                const auto shown = std::count_if(layout.glyphs.begin(), layout.glyphs.end(), [](const auto& g) {
                    return g.codepoint != U' ' && g.codepoint != U'\n';
                });
                EXPECT_EQ(static_cast<size_t>(shown), VisibleCodepoints(text.text)) << where << ": lines cut off";
                // The half unit allows for rounding: in a box 300 wide, 300.4 passes and 300.6
                // fails.
                EXPECT_LE(layout.size.x, box.x + 0.5f) << where << ": wider than its box";
                // Removes the probe before the next one is made, so they do not pile up under the
                // canvas. The text and layout references above are not valid after this.
                engine.DestroyImmediate(&object);
            }
        }
    }
}

}  // namespace
