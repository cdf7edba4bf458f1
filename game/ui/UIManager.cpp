/*
 * Turns each request into one null-checked call on the view that owns it. Requests that open a
 * phase screen first run HideAllUiView, then activate the target's scene object, then call its
 * opening method. The other requests leave activation alone, so they rely on the right screen
 * having been opened before. Instance is the global way in, set on creation and cleared on
 * destruction.
 */
#include "game/ui/UIManager.h"

#include "engine/core/Log.h"
#include "game/ui/CreatePoleDanceUIView.h"
#include "game/ui/LockPanel.h"
#include "game/ui/MainSceneUIView.h"
#include "game/ui/NormalUiView.h"
#include "game/ui/OnShowUIView.h"
#include "game/ui/ResultUIView.h"
#include "game/ui/SelectOutfitUIVIew.h"
#include "game/ui/SelectShoesUIView.h"

// Null before OnCreate and after OnDestroy, so code that may run outside that span must test it.
UIManager* UIManager::Instance = nullptr;

namespace {

// The scene must fill every reference; a missing one is named once per call instead of crashing the game.
template <typename View>
View* Need(const engine::Ref<View>& view, const char* field) {
    // The null result makes the caller's if skip the call. ShowMoney with normalUiView unset logs
    // "UIManager: 'normalUiView' is not set" and returns.
    View* found = view.get();
    if (!found) engine::Log::Error("UIManager: '{}' is not set", field);
    return found;
}

// A phase screen's scene object, off; a missing screen has nothing to hide.
template <typename View>
void Deactivate(const engine::Ref<View>& view) {
    // Logs nothing, unlike Need: HideAllUiView runs at each screen change and would repeat the
    // error for screens nobody asked for.
    if (View* found = view.get()) found->Owner().SetActive(false);
}

}  // namespace

void UIManager::OnCreate() {
    Instance = this;
}

void UIManager::OnDestroy() {
    // The test matters when a new UIManager is created before the old one is destroyed: the old
    // one must not clear the newcomer's pointer.
    if (Instance == this) Instance = nullptr;
}

void UIManager::InitNormalUi() {
    if (auto* view = Need(normalUiView, "normalUiView")) view->InitNormalUIView();
}

void UIManager::ShowMoney() {
    if (auto* view = Need(normalUiView, "normalUiView")) view->ShowMoney();
}

void UIManager::HideMoney() {
    if (auto* view = Need(normalUiView, "normalUiView")) view->HideMoney();
}

void UIManager::AddMoney(int value) {
    if (auto* view = Need(normalUiView, "normalUiView")) view->AddMoney(value);
}

void UIManager::UpdateMoney() {
    if (auto* view = Need(normalUiView, "normalUiView")) view->UpdateMoneyNum();
}

void UIManager::ShowSlider() {
    if (auto* view = Need(normalUiView, "normalUiView")) view->ShowSlider();
}

void UIManager::HideSlider() {
    if (auto* view = Need(normalUiView, "normalUiView")) view->HideSlider();
}

void UIManager::AddSlider(float value) {
    if (auto* view = Need(normalUiView, "normalUiView")) view->AddSliderValue(value);
}

// normalUiView is left out on purpose of the list, which is how the HUD survives a change of
// screen. A new phase screen has to be added here, or it stays on beneath the next one.
void UIManager::HideAllUiView() {
    Deactivate(mainSceneUIView);
    Deactivate(createPoleDanceUIView);
    Deactivate(selectOutfitUIVIew);
    Deactivate(selectShoesUIView);
    Deactivate(onShowUIView);
    Deactivate(resultUIView);
    Deactivate(lockPanel);
}

// Hiding comes before the reference is tested, so with mainSceneUIView unset no phase screen is
// left on. Opening the screen that is already up switches its object off and on again. The other
// phase openers follow the same order.
void UIManager::ShowMainSceneUI() {
    HideAllUiView();
    if (auto* view = Need(mainSceneUIView, "mainSceneUIView")) {
        view->Owner().SetActive(true);
        view->ShowMainSceneUI();
    }
}

void UIManager::ShowTapToStartBtn() {
    if (auto* view = Need(mainSceneUIView, "mainSceneUIView")) view->ShowTapToStartBtn();
}

void UIManager::ShowNeedDance() {
    if (auto* view = Need(mainSceneUIView, "mainSceneUIView")) view->ShowNeedDanceRoot();
}

void UIManager::ShowCreatePoleDanceUI() {
    HideAllUiView();
    if (auto* view = Need(createPoleDanceUIView, "createPoleDanceUIView")) {
        view->Owner().SetActive(true);
        view->ShowCreatePoleDanceUI();
    }
}

void UIManager::AddDance(int DanceNum) {
    if (auto* view = Need(createPoleDanceUIView, "createPoleDanceUIView")) view->AddDance(DanceNum);
}

void UIManager::ShowSelectOutfitUI() {
    HideAllUiView();
    if (auto* view = Need(selectOutfitUIVIew, "selectOutfitUIVIew")) {
        view->Owner().SetActive(true);
        view->ShowSelectOutfitUI();
    }
}

// SetSelect is inherited from SelectDressUIViewBase, so suits and shoes share the selection code
// and only the target view differs.
void UIManager::SetSuitSelect(const std::string& Str) {
    if (auto* view = Need(selectOutfitUIVIew, "selectOutfitUIVIew")) view->SetSelect(Str);
}

void UIManager::ShowSelectShoesUI() {
    HideAllUiView();
    if (auto* view = Need(selectShoesUIView, "selectShoesUIView")) {
        view->Owner().SetActive(true);
        view->ShowSelectShoesUI();
    }
}

void UIManager::SetShoesSelect(const std::string& Str) {
    if (auto* view = Need(selectShoesUIView, "selectShoesUIView")) view->SetSelect(Str);
}

void UIManager::ShowOnShowUI() {
    HideAllUiView();
    if (auto* view = Need(onShowUIView, "onShowUIView")) {
        view->Owner().SetActive(true);
        view->ShowOnShowUI();
    }
}

void UIManager::ShowUpMoney() {
    if (auto* view = Need(onShowUIView, "onShowUIView")) view->ShowUpEffect();
}

void UIManager::StopUpEffect() {
    if (auto* view = Need(onShowUIView, "onShowUIView")) view->StopUpEffect();
}

void UIManager::ShowDownMoney() {
    if (auto* view = Need(onShowUIView, "onShowUIView")) view->ShowDownEffect();
}

void UIManager::StopDownEffect() {
    if (auto* view = Need(onShowUIView, "onShowUIView")) view->StopDownEffect();
}

void UIManager::ShowLeftMoney() {
    if (auto* view = Need(onShowUIView, "onShowUIView")) view->ShowLeftEffect();
}

void UIManager::StopLeftEffect() {
    if (auto* view = Need(onShowUIView, "onShowUIView")) view->StopLeftEffect();
}

void UIManager::ShowRightMoney() {
    if (auto* view = Need(onShowUIView, "onShowUIView")) view->ShowRightEffect();
}

void UIManager::StopRightEffect() {
    if (auto* view = Need(onShowUIView, "onShowUIView")) view->StopRightEffect();
}

void UIManager::ShowResultUI() {
    HideAllUiView();
    if (auto* view = Need(resultUIView, "resultUIView")) {
        view->Owner().SetActive(true);
        view->ShowResultUI();
    }
}

void UIManager::ShowLockPanel() {
    HideAllUiView();
    if (auto* view = Need(lockPanel, "lockPanel")) {
        view->Owner().SetActive(true);
        view->Init();
    }
}

// Opens nothing after hiding, so just the HUD remains until another phase screen is asked for.
void UIManager::ShowExitUI() {
    HideAllUiView();
}
