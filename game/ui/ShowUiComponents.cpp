#include "game/ui/ShowUiComponents.h"

#include "engine/resources/ComponentFields.h"
#include "game/ui/CreatePoleDanceUIDanceRootView.h"
#include "game/ui/LockPanel.h"
#include "game/ui/NormalButton.h"
#include "game/ui/OnShowUIView.h"
#include "game/ui/ResultUIView.h"

void RegisterShowUiComponents() {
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
        .Field("SkipButton", &OnShowUIView::SkipButton);
    engine::ComponentFields<ResultUIView>("ResultUIView")
        .Field("Score1", &ResultUIView::Score1)
        .Field("Score2", &ResultUIView::Score2)
        .Field("Score3", &ResultUIView::Score3)
        .Field("GetButton", &ResultUIView::GetButton);
    engine::ComponentFields<LockPanel>("LockPanel")
        .Field("ContinueBtn", &LockPanel::ContinueBtn)
        .Field("ItemIcon", &LockPanel::ItemIcon);
}
