#pragma once
// What the outfit screen and the shoes screen share: a list of every item of one kind (locked ones marked with
// their day), a next button and a drag area that turns the dancer. The twins differ only in the item kind, the
// default item (never highlighted) and the phase that follows.
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/sequence/Sequence.h"
#include "engine/ui/PointerEventData.h"
#include "game/ui/ComUiDragOperationControl.h"
#include "game/ui/DressAndShoesItemView.h"

#include <string>
#include <vector>

class NormalButton;

class SelectDressUIViewBase : public engine::Component {
public:
    // The drag area that turns the dancer.
    engine::Ref<ComUiDragOperationControl> Control;
    // The item entries of this visit, in list order.
    std::vector<engine::Ref<DressAndShoesItemView>> ButtonList;
    // The list's content node; entries are made as its children.
    engine::Ref<engine::Node> ButtonRoot;
    engine::Ref<NormalButton> NextBtn;

    // Phase 1 (a drag movement) turns the dancer by the whole pixels moved sideways.
    void OnDragScreen(int type, engine::PointerEventData& data);
    DressAndShoesItemView* InitButton(const std::string& IconNum);
    // Highlights the entry of that item, unless it is the default one; clears every other highlight.
    void SetSelect(const std::string& SelectName);
    // Destroys every direct child of the node (gone at the end of the frame).
    void CleanBtn(engine::Node* node);
    void ShowNextBtn();
    void HideNextBtn();
    void NextBtnClick();

protected:
    // The screen's entry, after it was activated.
    void ShowSelectUI();

    // 1 outfits, 2 shoes.
    [[nodiscard]] virtual int ItemKind() const = 0;
    [[nodiscard]] virtual const char* DefaultItemName() const = 0;
    [[nodiscard]] virtual std::vector<std::string> ItemList() const = 0;
    // The flow's operation that follows, one second after next.
    using PhaseStart = void (*)();
    [[nodiscard]] virtual PhaseStart NextPhase() const = 0;

private:
    engine::Sequence InitButtonList();
};
