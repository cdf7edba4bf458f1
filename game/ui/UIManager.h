#pragma once
// The one way into the screens: the game flow and the screens ask UIManager, which shows one phase screen at
// a time and passes every other request to the view that owns it. The HUD is always there; it only slides.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

class NormalUiView;
class MainSceneUIView;
class CreatePoleDanceUIView;
class SelectOutfitUIVIew;
class SelectShoesUIView;
class OnShowUIView;
class ResultUIView;
class LockPanel;

class UIManager : public engine::Component {
public:
    static UIManager* Instance;

    // Set in the scene.
    engine::Ref<NormalUiView> normalUiView;
    engine::Ref<MainSceneUIView> mainSceneUIView;
    engine::Ref<CreatePoleDanceUIView> createPoleDanceUIView;
    engine::Ref<SelectOutfitUIVIew> selectOutfitUIVIew;
    engine::Ref<SelectShoesUIView> selectShoesUIView;
    engine::Ref<OnShowUIView> onShowUIView;
    engine::Ref<ResultUIView> resultUIView;
    engine::Ref<LockPanel> lockPanel;

    void OnCreate() override;
    void OnDestroy() override;

    // Deactivates the seven phase screens: main, routine builder, outfit, shoes, show, result, unlock panel.
    void HideAllUiView();

    // The HUD.
    void InitNormalUi();
    void ShowMoney();
    void HideMoney();
    void AddMoney(int value);
    void UpdateMoney();
    void ShowSlider();
    void HideSlider();
    void AddSlider(float value);

    // Main screen.
    void ShowMainSceneUI();
    void ShowTapToStartBtn();
    void ShowNeedDance();

    // Routine builder.
    void ShowCreatePoleDanceUI();
    void AddDance(int DanceNum);

    // Outfit and shoes.
    void ShowSelectOutfitUI();
    void SetSuitSelect(const std::string& Str);
    void ShowSelectShoesUI();
    void SetShoesSelect(const std::string& Str);

    // The show and its four money fountains' effects.
    void ShowOnShowUI();
    void ShowUpMoney();
    void StopUpEffect();
    void ShowDownMoney();
    void StopDownEffect();
    void ShowLeftMoney();
    void StopLeftEffect();
    void ShowRightMoney();
    void StopRightEffect();

    void ShowResultUI();
    void ShowLockPanel();
    // No screen while the dancer walks off.
    void ShowExitUI();
};
