/*
 * Ties the names that scene and template files use to members of the show screen, the result
 * screen and the unlock panel. For each component type a chain gives the type's name, then its
 * fields, then the handler of its button. It only describes the types and creates no component.
 */
#include "game/ui/ShowUiComponents.h"

#include "engine/resources/ComponentFields.h"
#include "game/localization/LocalizationViews.h"
#include "game/ui/CreatePoleDanceUIDanceRootView.h"
#include "game/ui/LockPanel.h"
#include "game/ui/NormalButton.h"
#include "game/ui/OnShowUIView.h"
#include "game/ui/ResultUIView.h"

void RegisterShowUiComponents() {
    // The string is what the files hold and the member pointer is what it reaches, so a C++ member
    // can be renamed freely while its string must stay as the files spell it.
    engine::ComponentFields<OnShowUIView>("OnShowUIView")
        .Field("DanceRootList", &OnShowUIView::DanceRootList)
        .Field("upTip", &OnShowUIView::upTip)
        .Field("downTip", &OnShowUIView::downTip)
        .Field("rotateTip", &OnShowUIView::rotateTip)
        .Field("UpRoot", &OnShowUIView::UpRoot)
        .Field("DownRoot", &OnShowUIView::DownRoot)
        .Field("LeftRoot", &OnShowUIView::LeftRoot)
        .Field("RightRoot", &OnShowUIView::RightRoot)
        .Field("EndRoot", &OnShowUIView::EndRoot)
        .Field("SkipButton", &OnShowUIView::SkipButton)
        .Field("UpCue", &OnShowUIView::UpCue)
        .Field("DownCue", &OnShowUIView::DownCue)
        .Field("LeftCue", &OnShowUIView::LeftCue)
        .Field("RightCue", &OnShowUIView::RightCue)
        .Field("CuePlate", &OnShowUIView::CuePlate)
        .Field("CueText", &OnShowUIView::CueText)
        .Field("coinSound", &OnShowUIView::coinSound)
        .Field("coinSoundGap", &OnShowUIView::coinSoundGap)
        .Method("SkipBtnClick", &OnShowUIView::SkipBtnClick);
    // GetButtonClick is bound by name like a field, so a button set up in a file can reach it.
    engine::ComponentFields<ResultUIView>("ResultUIView")
        .Field("Score1", &ResultUIView::Score1)
        .Field("Score2", &ResultUIView::Score2)
        .Field("Score3", &ResultUIView::Score3)
        .Field("GetButton", &ResultUIView::GetButton)
        .Field("scoreSound", &ResultUIView::scoreSound)
        .Method("GetButtonClick", &ResultUIView::GetButtonClick);
    engine::ComponentFields<LockPanel>("LockPanel")
        .Field("ContinueBtn", &LockPanel::ContinueBtn)
        .Field("ItemIcon", &LockPanel::ItemIcon)
        .Method("ContinueBtnClick", &LockPanel::ContinueBtnClick);
}
