/*
 * Describes the screen that is up as JSON, so that a caller outside the game can decide where to
 * tap. AnswerScreenProbe hands a known question to State, which reads GameData, UIManager and
 * GameManager and changes none of them. State adds the buttons of the screens that are up, and
 * each passes through Place, which drops nodes that are not shown and tests the others with a
 * raycast. Managers and views may be absent, so each pointer is checked before it is used.
 */
#include "game/autoplay/ScreenProbe.h"

#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectLayout.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManager.h"
#include "game/ui/CreatePoleDanceUIButtonView.h"
#include "game/ui/CreatePoleDanceUIView.h"
#include "game/ui/DressAndShoesItemView.h"
#include "game/ui/LockPanel.h"
#include "game/ui/MainSceneUIView.h"
#include "game/ui/NormalButton.h"
#include "game/ui/OnShowUIView.h"
#include "game/ui/ResultUIView.h"
#include "game/ui/SelectOutfitUIVIew.h"
#include "game/ui/SelectShoesUIView.h"
#include "game/ui/UIManager.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// An empty reference counts as not up. Activity is read through the hierarchy, so a view under an
// inactive parent is not up either.
template <typename View>
bool IsUp(const engine::Ref<View>& view) {
    const View* component = view.get();
    return component && component->Owner().ActiveInHierarchy();
}

// The order decides when several views are active at once: with both the result and the unlock
// panel up, the answer is "result".
const char* Phase(const UIManager& ui) {
    if (IsUp(ui.mainSceneUIView)) return "main screen";
    if (IsUp(ui.createPoleDanceUIView)) return "routine builder";
    if (IsUp(ui.selectOutfitUIVIew)) return "outfit";
    if (IsUp(ui.selectShoesUIView)) return "shoes";
    if (IsUp(ui.onShowUIView)) return "show";
    if (IsUp(ui.resultUIView)) return "result";
    if (IsUp(ui.lockPanel)) return "unlock panel";
    return "none";
}

// The node's place on the screen and whether a tap at its centre reaches it (not hidden, covered or shrunk);
// none for a node that is not shown at all.
std::optional<json> Place(const engine::Node& node, const char* name) {
    if (!node.Owner().ActiveInHierarchy()) return std::nullopt;
    const engine::Rect bounds = engine::RectLayout::ScreenBounds(node);
    // Less than a pixel in either direction counts as not shown, which covers buttons still scaled
    // down to nothing.
    if (bounds.width < 1.0f || bounds.height < 1.0f) return std::nullopt;
    // Stays false when there is no event system or the ray meets nothing.
    bool hit = false;
    if (const engine::EventSystem* events = engine::EventSystem::Get()) {
        const glm::vec2 centre{bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f};
        const engine::RaycastResult result = events->Raycast(centre);
        if (result.IsValid()) {
            const engine::Node& hitNode = result.gameObject->GetNode();
            // The ray often meets a label or icon inside the button, so a hit on a descendant
            // counts as a hit on the node.
            hit = &hitNode == &node || hitNode.IsChildOf(node);
        }
    }
    // "grown" tells whether a button has finished scaling up: a local scale of 0.5 gives false,
    // 1.0 gives true. It must hold on both x and y, and the scale of the parents is not
    // considered.
    const glm::vec3 scale = node.LocalScale();
    return json{{"name", name},
                {"x", bounds.x},
                {"y", bounds.y},
                {"w", bounds.width},
                {"h", bounds.height},
                {"hit", hit},
                {"grown", scale.x > 0.99f && scale.y > 0.99f}};
}

// Adds nothing when the reference is empty or the button is not shown, so callers need not test
// either.
template <typename T>
void AddButton(json& buttons, const engine::Ref<T>& button, const char* name) {
    if (const T* component = button.get())
        if (auto place = Place(component->GetNode(), name)) buttons.push_back(std::move(*place));
}

void AddDressItems(json& buttons, const std::vector<engine::Ref<DressAndShoesItemView>>& items) {
    for (const auto& entry : items) {
        const DressAndShoesItemView* item = entry.get();
        // Locked items are left out. The lock's own active flag is read, not its parents', and an
        // item without a LockRoot counts as unlocked.
        if (!item || (item->LockRoot && item->LockRoot->Owner().ActiveSelf())) continue;
        if (auto place = Place(item->GetNode(), "item")) {
            (*place)["item"] = item->IconName;
            buttons.push_back(std::move(*place));
        }
    }
}

json State() {
    const GameData& data = GameData::GetInstance();
    json state{{"day", data.Day},
               {"level", data.Level},
               {"money", data.Money},
               {"time", engine::Time::time},
               {"width", engine::Platform::ScreenWidth()},
               {"height", engine::Platform::ScreenHeight()}};
    json buttons = json::array();
    const UIManager* ui = UIManager::Instance;
    state["phase"] = ui ? Phase(*ui) : "none";
    // Without a UIManager the answer still has its usual keys, with the phase "none" and an empty
    // button list.
    if (!ui) {
        state["buttons"] = buttons;
        return state;
    }
    // Needs no IsUp test as the other screens do: Place drops the start button when it is inactive
    // in the hierarchy.
    if (const MainSceneUIView* main = ui->mainSceneUIView.get()) AddButton(buttons, main->tapToStartBtn, "start");
    if (const CreatePoleDanceUIView* builder = ui->createPoleDanceUIView.get(); IsUp(ui->createPoleDanceUIView)) {
        const GameManager* game = GameManager::Instance;
        state["filled"] = builder->CurAddDanceRootCount;
        // Lists each unlocked move that is shown, not just the right one. "wanted" marks those
        // whose DanceNum equals the game's NeedDanceNum, and is false for all of them when there
        // is no GameManager.
        for (const auto& entry : builder->ButtonList) {
            const CreatePoleDanceUIButtonView* button = entry.get();
            if (!button || (button->LockRoot && button->LockRoot->Owner().ActiveSelf())) continue;
            if (auto place = Place(button->GetNode(), "move")) {
                (*place)["dance"] = button->DanceNum;
                (*place)["wanted"] = game && button->DanceNum == game->NeedDanceNum;
                buttons.push_back(std::move(*place));
            }
        }
        // A visible button that does not accept clicks yet is left out, so a listed "next" is one
        // that allows a click.
        if (const NormalButton* next = builder->NextBtn.get(); next && next->allowClick)
            AddButton(buttons, builder->NextBtn, "next");
    }
    if (const SelectOutfitUIVIew* outfit = ui->selectOutfitUIVIew.get(); IsUp(ui->selectOutfitUIVIew)) {
        AddDressItems(buttons, outfit->ButtonList);
        if (outfit->NextBtn && outfit->NextBtn->allowClick) AddButton(buttons, outfit->NextBtn, "next");
    }
    if (const SelectShoesUIView* shoes = ui->selectShoesUIView.get(); IsUp(ui->selectShoesUIView)) {
        AddDressItems(buttons, shoes->ButtonList);
        if (shoes->NextBtn && shoes->NextBtn->allowClick) AddButton(buttons, shoes->NextBtn, "next");
    }
    if (const OnShowUIView* show = ui->onShowUIView.get(); IsUp(ui->onShowUIView)) {
        const GameManager* game = GameManager::Instance;
        state["playing"] = show->IsPlaying();
        state["coins"] = show->CoinsLanded();
        // 0 outside the finale; during it, the number of the current miniGameState.
        state["finale"] = game && game->OnMiniGame ? static_cast<int>(game->miniGameState) : 0;
        AddButton(buttons, show->SkipButton, "skip");
    }
    if (const ResultUIView* result = ui->resultUIView.get(); IsUp(ui->resultUIView))
        AddButton(buttons, result->GetButton, "get");
    // The panel can be up before it takes a tap, so "continue" is listed only once AcceptsContinue
    // holds.
    if (const LockPanel* panel = ui->lockPanel.get(); IsUp(ui->lockPanel) && panel->AcceptsContinue())
        AddButton(buttons, panel->ContinueBtn, "continue");
    state["buttons"] = buttons;
    return state;
}

}  // namespace

// Answers with JSON text in either case; a question other than "state" gets an object with an
// "error" key.
std::string AnswerScreenProbe(std::string_view question) {
    if (question == "state") return State().dump();
    return json{{"error", "unknown question: " + std::string(question)}}.dump();
}

// Reads the same flag that State uses for "finale", and is false while no GameManager exists.
bool FountainsOpen() {
    return GameManager::Instance && GameManager::Instance->OnMiniGame;
}
