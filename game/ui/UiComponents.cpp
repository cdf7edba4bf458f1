/*
 * Registers UI components under the names that scene and template files use for them. Each
 * ComponentFields chain starts from one type and binds text names to member pointers, so a file
 * can fill fields and refer to methods without knowing the C++ types. The enum specialization
 * ahead of the function gives CommonSoundButton's play type its text form. OnShowUIView,
 * ResultUIView and LockPanel, which UIManager refers to, are registered by
 * RegisterShowUiComponents, so a scene using them needs both calls.
 */
#include "game/ui/UiComponents.h"

#include "engine/resources/ComponentFields.h"
#include "engine/resources/FieldCodec.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/ui/AnimatedButtonViewL.h"
#include "game/ui/BuildTipScale.h"
#include "game/ui/CommonMarkRaycast.h"
#include "game/ui/CommonSoundButton.h"
#include "game/ui/CreatePoleDanceUIView.h"
#include "game/ui/LevelRootView.h"
#include "game/ui/LockPanel.h"
#include "game/ui/LongPressOrClickEventTrigger.h"
#include "game/ui/MainSceneUIView.h"
#include "game/ui/NormalButton.h"
#include "game/ui/NormalUiView.h"
#include "game/ui/OnShowUIView.h"
#include "game/ui/PopupAnim.h"
#include "game/ui/ResultUIView.h"
#include "game/ui/RotatePic.h"
#include "game/ui/SelectOutfitUIVIew.h"
#include "game/ui/SelectShoesUIView.h"
#include "game/ui/SetSortingLayer.h"
#include "game/ui/UIManager.h"

#include <array>
#include <utility>

namespace engine {
// A specialization has to be declared before the first use that would instantiate the template, so
// it stands ahead of the registration function.
template <>
struct EnumNames<CommonSoundButton::AudioPlayType> {
    // The array's type is deduced, which needs all its entries to have one type. The pairs decay
    // their literals, so "PressDown" (10 chars with its terminator) and "Click" (6) both become
    // const char*. A new AudioPlayType value needs its own pair here to have a name.
    static constexpr std::array values{std::pair{CommonSoundButton::AudioPlayType::PressDown, "PressDown"},
                                       std::pair{CommonSoundButton::AudioPlayType::Click, "Click"}};
};
}  // namespace engine

void RegisterUiGameComponents() {
    // Besides the eight screen references, this lists the HUD calls, AddDance and ShowExitUI.
    // Methods that open a phase screen, such as ShowMainSceneUI, are not listed, so a file cannot
    // name them on UIManager.
    engine::ComponentFields<UIManager>("UIManager")
        .Field("normalUiView", &UIManager::normalUiView)
        .Field("mainSceneUIView", &UIManager::mainSceneUIView)
        .Field("createPoleDanceUIView", &UIManager::createPoleDanceUIView)
        .Field("selectOutfitUIVIew", &UIManager::selectOutfitUIVIew)
        .Field("selectShoesUIView", &UIManager::selectShoesUIView)
        .Field("onShowUIView", &UIManager::onShowUIView)
        .Field("resultUIView", &UIManager::resultUIView)
        .Field("lockPanel", &UIManager::lockPanel)
        .Method("InitNormalUi", &UIManager::InitNormalUi)
        .Method("ShowMoney", &UIManager::ShowMoney)
        .Method("HideMoney", &UIManager::HideMoney)
        .Method("AddMoney", &UIManager::AddMoney)
        .Method("UpdateMoney", &UIManager::UpdateMoney)
        .Method("ShowSlider", &UIManager::ShowSlider)
        .Method("HideSlider", &UIManager::HideSlider)
        .Method("AddSlider", &UIManager::AddSlider)
        .Method("AddDance", &UIManager::AddDance)
        .Method("ShowExitUI", &UIManager::ShowExitUI);

    // Fields only: the HUD's actions are reached by name through UIManager's entries, which
    // forward to this view.
    engine::ComponentFields<NormalUiView>("NormalUiView")
        .Field("MoneyTrans", &NormalUiView::MoneyTrans)
        .Field("MoneyNum", &NormalUiView::MoneyNum)
        .Field("SliderTrans", &NormalUiView::SliderTrans)
        .Field("BarImage", &NormalUiView::BarImage)
        .Field("DanceIcon", &NormalUiView::DanceIcon)
        .Field("NumText", &NormalUiView::NumText);

    engine::ComponentFields<LevelRootView>("LevelRootView").Field("img", &LevelRootView::img);
    // ShowMainSceneUI named here is the view's own method. Calling it directly skips the hiding
    // and activation that UIManager::ShowMainSceneUI does around it.
    engine::ComponentFields<MainSceneUIView>("MainSceneUIView")
        .Field("tapToStartBtn", &MainSceneUIView::tapToStartBtn)
        .Field("Day", &MainSceneUIView::Day)
        .Field("NeedDanceRoot", &MainSceneUIView::NeedDanceRoot)
        .Field("NeedRootImg", &MainSceneUIView::NeedRootImg)
        .Field("LevelRoot", &MainSceneUIView::LevelRoot)
        .Method("ShowMainSceneUI", &MainSceneUIView::ShowMainSceneUI)
        .Method("ShowNeedDanceRoot", &MainSceneUIView::ShowNeedDanceRoot)
        .Method("ShowTapToStartBtn", &MainSceneUIView::ShowTapToStartBtn)
        .Method("TapToStartBtnClick", &MainSceneUIView::TapToStartBtnClick);

    // Inherit adds what is registered for engine::Button, so a file can set the base button's
    // members on a NormalButton too. Without it just the members listed here would be known.
    engine::ComponentFields<NormalButton>("NormalButton")
        .Inherit<engine::Button>()
        .Field("allowClick", &NormalButton::allowClick)
        .Field("scaleValue", &NormalButton::scaleValue)
        .Method("HideBtn", &NormalButton::HideBtn);
    engine::ComponentFields<CommonSoundButton>("CommonSoundButton")
        .Field("m_soundPlayType", &CommonSoundButton::m_soundPlayType)
        .Field("m_commonSound", &CommonSoundButton::m_commonSound)
        .Method("OnButtonClick", &CommonSoundButton::OnButtonClick)
        .Method("PlayTapSound", &CommonSoundButton::PlayTapSound);
    engine::ComponentFields<PopupAnim>("PopupAnim")
        .Field("useAlphaEffect", &PopupAnim::useAlphaEffect)
        .Field("alphaAniTime", &PopupAnim::alphaAniTime)
        .Field("alphaShowType", &PopupAnim::alphaShowType)
        .Field("alphaHideType", &PopupAnim::alphaHideType)
        .Field("useScaleEffect", &PopupAnim::useScaleEffect)
        .Field("scaleAniTime", &PopupAnim::scaleAniTime)
        .Field("scaleShowType", &PopupAnim::scaleShowType)
        .Field("scaleHideType", &PopupAnim::scaleHideType)
        .Field("toScale", &PopupAnim::toScale);
    // The four On... and OnPoint... entries are data members registered as fields, despite their
    // method-like names.
    engine::ComponentFields<LongPressOrClickEventTrigger>("LongPressOrClickEventTrigger")
        .Field("durationThreshold", &LongPressOrClickEventTrigger::durationThreshold)
        .Field("OnLongPress", &LongPressOrClickEventTrigger::OnLongPress)
        .Field("OnClick", &LongPressOrClickEventTrigger::OnClick)
        .Field("OnPointDown", &LongPressOrClickEventTrigger::OnPointDown)
        .Field("OnPointUp", &LongPressOrClickEventTrigger::OnPointUp);
    // No members to fill; the registration alone makes the name usable in a file.
    engine::ComponentFields<BuildTipScale>("BuildTipScale");
    engine::ComponentFields<AnimatedButtonViewL>("AnimatedButtonViewL")
        .Field("_frequency", &AnimatedButtonViewL::_frequency)
        .Field("_magnitude", &AnimatedButtonViewL::_magnitude);
    engine::ComponentFields<RotatePic>("RotatePic").Field("speed", &RotatePic::speed);
    // Changing MySortingLayer or MySortingOrderInLayer does not touch the renderer by itself.
    // SetLayer is listed so that new values can be applied without disabling and enabling the
    // component.
    engine::ComponentFields<SetSortingLayer>("SetSortingLayer")
        .Field("MyRenderer", &SetSortingLayer::MyRenderer)
        .Field("MySortingLayer", &SetSortingLayer::MySortingLayer)
        .Field("MySortingOrderInLayer", &SetSortingLayer::MySortingOrderInLayer)
        .Method("SetLayer", &SetSortingLayer::SetLayer);
    // Adds nothing of its own to the members registered for engine::Graphic.
    engine::ComponentFields<CommonMarkRaycast>("CommonMarkRaycast").Inherit<engine::Graphic>();
}
