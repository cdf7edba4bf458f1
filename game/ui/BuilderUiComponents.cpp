/*
 * Registers the components of the routine builder and of the outfit and shoes screens under string
 * names, so that scene and template data can refer to them. Each statement handles one class: the
 * constructor takes the component's name, and the chained calls pair a further name with a member
 * pointer, for a value or for a method. The strings are separate from the C++ identifiers, so
 * renaming a member leaves its registered name as it was, while changing a string breaks data that
 * uses the old one.
 */
#include "game/ui/BuilderUiComponents.h"

#include "engine/resources/ComponentFields.h"
#include "engine/ui/ScrollRect.h"
#include "game/ui/ComUiDragOperationControl.h"
#include "game/ui/CreatePoleDanceUIButtonView.h"
#include "game/ui/CreatePoleDanceUIDanceRootView.h"
#include "game/ui/CreatePoleDanceUIView.h"
#include "game/ui/DressAndShoesItemView.h"
#include "game/ui/NormalButton.h"
#include "game/ui/ScrollRectView.h"
#include "game/ui/SelectDressUIViewBase.h"
#include "game/ui/SelectOutfitUIVIew.h"
#include "game/ui/SelectShoesUIView.h"

// Private members cannot be listed, as this function is no friend of the classes.
// CreatePoleDanceUIView's ButtonList and CurAddDanceRootCount are public but left out: the view
// fills them itself at run time.
void RegisterBuilderUiComponents() {
    engine::ComponentFields<ScrollRectView>("ScrollRectView").Inherit<engine::ScrollRect>();
    // Registered by name alone; its public data members are events, and none of them is listed.
    engine::ComponentFields<ComUiDragOperationControl>("ComUiDragOperationControl");

    engine::ComponentFields<CreatePoleDanceUIDanceRootView>("CreatePoleDanceUIDanceRootView")
        .Field("bg", &CreatePoleDanceUIDanceRootView::bg)
        .Field("danceIcon", &CreatePoleDanceUIDanceRootView::danceIcon)
        .Field("AcrobaticBg", &CreatePoleDanceUIDanceRootView::AcrobaticBg)
        .Field("WorkoutBg", &CreatePoleDanceUIDanceRootView::WorkoutBg)
        .Field("ExoticBg", &CreatePoleDanceUIDanceRootView::ExoticBg)
        .Field("DanceNum", &CreatePoleDanceUIDanceRootView::DanceNum);

    // Init overwrites DanceNum with the move it is given, so a value set in the template lasts
    // only until then.
    engine::ComponentFields<CreatePoleDanceUIButtonView>("CreatePoleDanceUIButtonView")
        .Field("bg", &CreatePoleDanceUIButtonView::bg)
        .Field("danceIcon", &CreatePoleDanceUIButtonView::danceIcon)
        .Field("AcrobaticBg", &CreatePoleDanceUIButtonView::AcrobaticBg)
        .Field("WorkoutBg", &CreatePoleDanceUIButtonView::WorkoutBg)
        .Field("ExoticBg", &CreatePoleDanceUIButtonView::ExoticBg)
        .Field("ButtonNum", &CreatePoleDanceUIButtonView::ButtonNum)
        .Field("DanceNum", &CreatePoleDanceUIButtonView::DanceNum)
        .Field("LockRoot", &CreatePoleDanceUIButtonView::LockRoot)
        .Field("LockText", &CreatePoleDanceUIButtonView::LockText)
        .Field("LockIcon", &CreatePoleDanceUIButtonView::LockIcon)
        .Field("Star", &CreatePoleDanceUIButtonView::Star)
        .Field("handTip", &CreatePoleDanceUIButtonView::handTip)
        .Method("ButtonClick", &CreatePoleDanceUIButtonView::ButtonClick)
        .Method("ShowTip", &CreatePoleDanceUIButtonView::ShowTip)
        .Method("HideTip", &CreatePoleDanceUIButtonView::HideTip);

    // The order of DanceRootList matters: the view indexes it by the number of filled slots, so
    // its first element is the first slot to fill.
    engine::ComponentFields<CreatePoleDanceUIView>("CreatePoleDanceUIView")
        .Field("DanceRootList", &CreatePoleDanceUIView::DanceRootList)
        .Field("ButtonRoot", &CreatePoleDanceUIView::ButtonRoot)
        .Field("scrollRect", &CreatePoleDanceUIView::scrollRect)
        .Field("CancelBtn", &CreatePoleDanceUIView::CancelBtn)
        .Field("NeedDanceRoot", &CreatePoleDanceUIView::NeedDanceRoot)
        .Field("NeedRootImg", &CreatePoleDanceUIView::NeedRootImg)
        .Field("NextBtn", &CreatePoleDanceUIView::NextBtn)
        .Method("AddDance", &CreatePoleDanceUIView::AddDance)
        .Method("RemoveDance", &CreatePoleDanceUIView::RemoveDance)
        .Method("CancelBtnClick", &CreatePoleDanceUIView::CancelBtnClick)
        .Method("NextBtnClick", &CreatePoleDanceUIView::NextBtnClick);

    // Init replaces IconName and ButtonType, and ButtonClick later reads both to decide what to
    // put on.
    engine::ComponentFields<DressAndShoesItemView>("DressAndShoesItemView")
        .Field("bg", &DressAndShoesItemView::bg)
        .Field("danceIcon", &DressAndShoesItemView::danceIcon)
        .Field("IconName", &DressAndShoesItemView::IconName)
        .Field("ButtonType", &DressAndShoesItemView::ButtonType)
        .Field("LockRoot", &DressAndShoesItemView::LockRoot)
        .Field("LockText", &DressAndShoesItemView::LockText)
        .Field("LockIcon", &DressAndShoesItemView::LockIcon)
        .Method("ButtonClick", &DressAndShoesItemView::ButtonClick);

    engine::ComponentFields<SelectDressUIViewBase>("SelectDressUIViewBase")
        .Field("Control", &SelectDressUIViewBase::Control)
        .Field("ButtonRoot", &SelectDressUIViewBase::ButtonRoot)
        .Field("NextBtn", &SelectDressUIViewBase::NextBtn)
        .Method("NextBtnClick", &SelectDressUIViewBase::NextBtnClick);
    engine::ComponentFields<SelectOutfitUIVIew>("SelectOutfitUIVIew").Inherit<SelectDressUIViewBase>();
    engine::ComponentFields<SelectShoesUIView>("SelectShoesUIView").Inherit<SelectDressUIViewBase>();
}
