#pragma once
// The routine builder: a scrolling list of every move (the wanted move first, locked moves marked with the day
// they open) and four routine slots. Each tap on an open move fills the next slot while dancer and teacher
// demonstrate it; cancel takes back the last move; next comes up once the four slots are full and ends the phase.
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/sequence/Sequence.h"
#include "engine/ui/Image.h"
#include "game/ui/CreatePoleDanceUIButtonView.h"
#include "game/ui/CreatePoleDanceUIDanceRootView.h"
#include "game/ui/ScrollRectView.h"

#include <vector>

class NormalButton;

class CreatePoleDanceUIView : public engine::Component {
public:
    // The routine slots, first slot first; at least four.
    std::vector<engine::Ref<CreatePoleDanceUIDanceRootView>> DanceRootList;
    // Filled slots, and so the index of the next slot to fill.
    int CurAddDanceRootCount = 0;
    // The move entries of this visit, in list order.
    std::vector<engine::Ref<CreatePoleDanceUIButtonView>> ButtonList;
    // The list's content node; entries are made as its children.
    engine::Ref<engine::Node> ButtonRoot;
    engine::Ref<ScrollRectView> scrollRect;
    engine::Ref<NormalButton> CancelBtn;
    // The wanted-move panel and its icon.
    engine::Ref<engine::Node> NeedDanceRoot;
    engine::Ref<engine::Image> NeedRootImg;
    engine::Ref<NormalButton> NextBtn;

    // Entry of the screen, after it was activated.
    void ShowCreatePoleDanceUI();
    void InitDanceRoot();
    CreatePoleDanceUIButtonView* InitButton(int DanceNum);
    // Destroys every direct child of the node (gone at the end of the frame).
    void CleanBtn(engine::Node* node);
    // Highlights the next slot to fill; none when all are full.
    void UpdateAddBg();
    void AddDance(int pDanceNum);
    void RemoveDance();
    void CancelBtnClick();
    void CheckNextBtn();
    void ShowNextBtn();
    void HideNextBtn();
    void InitCancelBtn();
    void ShowCancelBtn();
    void HideCancelBtn();
    void ShowNeedDanceRoot();
    void HideNeedDanceRoot();
    void InitNeedDanceRoot();
    void HideHandleTip();
    void NextBtnClick();

private:
    engine::Sequence InitButtonList();
    [[nodiscard]] CreatePoleDanceUIDanceRootView* Slot(int index) const;

    // The number of routine slots.
    int MaxDanceRootCount = 4;
    // The hand tip was given to an entry in this build.
    bool initHandle = false;
};
