// Every text of every shipped screen, in every shipped language and on a short and a tall phone: shown whole
// inside its own box, clear of every other text of its screen, of the edges of the plate it sits on and of the
// icon it labels; a text the game fills in turn (the finale's cues) is checked with each of its texts.
#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "game/GameComponents.h"
#include "game/localization/LanguageSettings.h"
#include "game/localization/LocalizationMgr.h"
#include "game/ui/LockLabel.h"
#include "tests/game/localization/VisibleText.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Canvas units between two texts, and between a text and the edge of its plate: less and they read as one,
// or as running off the plate.
constexpr float kGap = 8.0f;
constexpr float kPlateMargin = 10.0f;

struct Box {
    glm::vec2 min{1e9f}, max{-1e9f};
    void Add(glm::vec2 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    [[nodiscard]] bool Empty() const { return min.x > max.x; }
    [[nodiscard]] Box Grown(float by) const { return {min - glm::vec2(by), max + glm::vec2(by)}; }
    [[nodiscard]] bool Overlaps(const Box& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
    [[nodiscard]] bool Inside(const Box& o) const {
        return min.x >= o.min.x && min.y >= o.min.y && max.x <= o.max.x && max.y <= o.max.y;
    }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.min.x << ", " << b.min.y << ")-(" << b.max.x << ", " << b.max.y << ")";
}

// A rect of a node's own space, on the canvas.
Box OnCanvas(const engine::Node& node, const engine::Rect& rect) {
    const glm::mat4 toCanvas = engine::RectLayout::NodeToCanvas(node);
    Box box;
    for (glm::vec2 corner : {glm::vec2(rect.x, rect.y), glm::vec2(rect.xMax(), rect.yMax())})
        box.Add(glm::vec2(toCanvas * glm::vec4(corner, 0.0f, 1.0f)));
    return box;
}

// What the game writes into the texts that no language table fills, at their widest.
std::string FillerFor(const std::string& name) {
    if (name == "LockText") return LockLabel(11);
    if (name == "Day") return DayLabel(12);
    if (name == "Score1" || name == "Score2" || name == "Score3") return "10";
    if (name == "MoneyNum") return "99999";
    if (name == "NumText") return "100%";
    return {};
}

// The texts the game writes into a text in turn while its screen is up, each shown on its own.
std::vector<std::string> TurnsOf(const engine::Text& text) {
    const engine::SceneObject* parent = text.Owner().Parent();
    if (parent && parent->Name() == "CuePlate") {
        std::vector<std::string> cues;
        for (const char* key : {"finale_cue_up", "finale_cue_down", "finale_cue_left", "finale_cue_right"})
            cues.push_back(LocalizationMgr::Instance()->GetLocalization(key));
        return cues;
    }
    if (std::string filler = FillerFor(text.Owner().Name()); !filler.empty()) return {filler};
    return {text.text};
}

// The icon a caption labels from outside: its parent's simple image, when the caption's box is centred off it.
const engine::Image* CaptionedIcon(const engine::Text& text, const Box& own) {
    const engine::SceneObject* parent = text.Owner().Parent();
    const auto* image = parent ? parent->GetComponent<engine::Image>() : nullptr;
    if (!image || !image->sprite || image->type == engine::ImageType::Sliced) return nullptr;
    const Box icon = OnCanvas(image->GetNode(), image->GetRect());
    const glm::vec2 centre = (own.min + own.max) * 0.5f;
    const bool off = centre.x < icon.min.x || centre.x > icon.max.x || centre.y < icon.min.y || centre.y > icon.max.y;
    return off ? image : nullptr;
}

// The plate a text sits on: the nearest sliced image at or above it.
const engine::Image* PlateOf(const engine::SceneObject& object) {
    for (const engine::SceneObject* o = &object; o; o = o->Parent())
        if (const auto* image = o->GetComponent<engine::Image>();
            image && image->sprite && image->type == engine::ImageType::Sliced)
            return image;
    return nullptr;
}

class TextFit : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("encore-textfit-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        engine::OpenPrefs(folder);
        engine::Resources::SetRoot(ENCORE_ASSETS_DIR);
        RegisterGameComponents();
    }
    void TearDown() override {
        LocalizationMgr::ReleaseInstance();
        LanguageSettings::Forget();
        engine::Platform::Reset();
        engine::ClosePrefs();
        fs::remove_all(folder);
    }
    fs::path folder;
};

TEST_F(TextFit, EveryTextIsWholeClearOfItsNeighboursAndInsideItsPlateInEveryLanguage) {
    const char* screens[] = {"ui/MainSceneUI",
                             "ui/CreatePoleDanceUI",
                             "ui/SelectOutfitUI",
                             "ui/SelectShoesUI",
                             "ui/OnShowUI",
                             "ui/ResultUI",
                             "ui/LockPanel",
                             "ui/HUD",
                             "CreatePoleDanceUIButton",
                             "DressAndShoesItem"};
    const glm::ivec2 phones[] = {{750, 1334}, {1125, 2436}};
    int texts = 0;
    for (const glm::ivec2 phone : phones) {
        engine::Platform::SetScreenSize(phone.x, phone.y);
        for (const char* language : {"English", "French", "German", "Spanish", "Russian"}) {
            LanguageSettings::SetLanguage(*ParseGameLanguage(language));
            LocalizationMgr::ReleaseInstance();
            for (const char* screen : screens) {
                engine::Engine engine;
                auto& canvasObject = engine.CreateObject("Canvas");
                auto& canvas = canvasObject.AddComponent<engine::Canvas>();
                canvas.referenceResolution = {750, 1334};
                canvas.matchWidthOrHeight = 0;
                const auto prototype = engine::Resources::Load<engine::Template>(screen);
                ASSERT_NE(prototype, nullptr) << screen;
                engine::SceneObject& copy = prototype->Instantiate(&canvasObject.GetNode());
                // Everything a text could show at once: hidden parts (a lock, a button that pops in later) shown
                // at their full size.
                for (auto* text : copy.GetComponentsInChildren<engine::Text>(true))
                    for (engine::SceneObject* o = &text->Owner(); o; o = o->Parent()) {
                        o->SetActive(true);
                        if (o->GetNode().LocalScale() == glm::vec3(0.0f)) o->GetNode().SetLocalScale(glm::vec3(1.0f));
                        if (o == &copy) break;
                    }
                engine.Step(1.0f / 60.0f);

                struct Placed {
                    const engine::Text* text;
                    std::string name;
                    Box ink;
                };
                std::vector<Placed> placed;
                for (auto* text : copy.GetComponentsInChildren<engine::Text>(true)) {
                    for (std::string shownText : TurnsOf(*text)) {
                        text->text = std::move(shownText);
                        if (text->text.empty()) continue;
                        const std::string where = std::string(language) + " " + std::to_string(phone.x) + "x" +
                                                  std::to_string(phone.y) + " " + screen + " " + text->Owner().Name() +
                                                  " \"" + text->text + "\"";
                        const auto& layout = text->Layout();
                        Box ink;
                        size_t shown = 0;
                        for (const auto& glyph : layout.glyphs) {
                            if (glyph.codepoint == U' ' || glyph.codepoint == U'\n') continue;
                            ++shown;
                            const Box g = OnCanvas(text->GetNode(), glyph.rect);
                            ink.Add(g.min);
                            ink.Add(g.max);
                        }
                        EXPECT_EQ(shown, VisibleCodepoints(text->text)) << where << ": lines cut off";
                        if (ink.Empty()) continue;
                        ++texts;
                        const Box own = OnCanvas(text->GetNode(), text->GetRect()).Grown(0.5f);
                        EXPECT_TRUE(ink.Inside(own)) << where << ": " << ink << " runs out of its box " << own;
                        if (const engine::Image* plate = PlateOf(text->Owner())) {
                            const Box inner = OnCanvas(plate->GetNode(), plate->GetRect()).Grown(-kPlateMargin);
                            EXPECT_TRUE(ink.Inside(inner)) << where << ": " << ink << " touches the edge of its plate '"
                                                           << plate->Owner().Name() << "' " << inner;
                        }
                        if (const engine::Image* icon = CaptionedIcon(*text, own)) {
                            EXPECT_FALSE(ink.Grown(kGap).Overlaps(OnCanvas(icon->GetNode(), icon->GetRect())))
                                << where << ": " << ink << " covers the icon '" << icon->Owner().Name()
                                << "' it labels";
                        }
                        for (const Placed& other : placed) {
                            if (other.text == text) continue;
                            EXPECT_FALSE(ink.Grown(kGap).Overlaps(other.ink))
                                << where << ": " << ink << " runs into '" << other.name << "' " << other.ink;
                        }
                        placed.push_back({text, text->Owner().Name() + " \"" + text->text + "\"", ink});
                    }
                }
            }
        }
    }
    EXPECT_GT(texts, 0);
}

// "Day N" reads in the player's language on the day plate and on the locks, with the number in its place.
TEST_F(TextFit, DayLabelsAreTranslatedInEveryLanguage) {
    const std::map<std::string, std::string> expected = {
        {"English", "Day 3"}, {"French", "Jour 3"}, {"German", "Tag 3"}, {"Spanish", "Día 3"}, {"Russian", "День 3"}};
    for (const auto& [language, label] : expected) {
        LanguageSettings::SetLanguage(*ParseGameLanguage(language));
        LocalizationMgr::ReleaseInstance();
        EXPECT_EQ(DayLabel(3), label) << language;
        EXPECT_EQ(LockLabel(2), label) << language << ": an item of unlock day 2 opens on day 3";
    }
}

}  // namespace
