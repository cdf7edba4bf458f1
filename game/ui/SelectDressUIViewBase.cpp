#include "game/ui/SelectDressUIViewBase.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/tween/Tweens.h"
#include "game/characters/PlayerManager.h"
#include "game/ui/NormalButton.h"

void SelectDressUIViewBase::ShowSelectUI() {
    ShowNextBtn();
    engine::StartSequence(*this, InitButtonList());
    // Both screens may share one drag area: the handler goes on only where none is yet, and stays for the run.
    if (Control && !Control->DragEvent.HasSubscribers())
        Control->DragEvent.Add(this, &SelectDressUIViewBase::OnDragScreen);
}

void SelectDressUIViewBase::OnDragScreen(int type, engine::PointerEventData& data) {
    if (type != 1) return;
    // Whole pixels, truncated toward zero: 12.7 turns by 12, -12.7 by -12, 0.6 not at all.
    const int value = static_cast<int>(data.delta.x);
    if (PlayerManager::Instance) PlayerManager::Instance->PlayerRotate(value);
}

// The old entries are destroyed first and gone at the end of the frame; then one entry per item of the kind,
// by unlock day, locked ones included.
engine::Sequence SelectDressUIViewBase::InitButtonList() {
    CleanBtn(ButtonRoot.get());
    co_await engine::WaitEndOfFrame();
    ButtonList.clear();
    for (const std::string& name : ItemList()) InitButton(name);
}

DressAndShoesItemView* SelectDressUIViewBase::InitButton(const std::string& IconNum) {
    const auto prototype = engine::Resources::Load<engine::Template>("DressAndShoesItem");
    if (!prototype || !ButtonRoot) {
        engine::Log::Error("{}: cannot make the entry of '{}': {}", Owner().Name(), IconNum,
                           prototype ? "the list has no content node" : "no template 'DressAndShoesItem'");
        return nullptr;
    }
    engine::SceneObject& entry = prototype->Instantiate(ButtonRoot.get());
    engine::Node& node = entry.GetNode();
    node.SetLocalPosition(glm::vec3(0.0f));
    node.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    node.SetLocalScale(glm::vec3(1.0f));

    auto* view = entry.GetComponent<DressAndShoesItemView>();
    if (!view) {
        engine::Log::Error("{}: template 'DressAndShoesItem' has no DressAndShoesItemView", Owner().Name());
        engine::Destroy(&entry);
        return nullptr;
    }
    view->Init(ItemKind(), IconNum);
    ButtonList.emplace_back(view);
    return view;
}

void SelectDressUIViewBase::SetSelect(const std::string& SelectName) {
    for (const auto& button : ButtonList) {
        if (!button) continue;
        if (button->IconName == SelectName && SelectName != DefaultItemName())
            button->ShowSelectBg();
        else
            button->HideSelectBg();
    }
}

void SelectDressUIViewBase::CleanBtn(engine::Node* node) {
    if (!node) return;
    for (engine::Node* child : node->Children()) engine::Destroy(&child->Owner());
}

void SelectDressUIViewBase::ShowNextBtn() {
    if (!NextBtn) return;
    NextBtn->allowClick = true;
    engine::Tweens::Scale(NextBtn->Owner(), glm::vec3(1.0f), 0.3f);
}

void SelectDressUIViewBase::HideNextBtn() {
    if (!NextBtn) return;
    NextBtn->allowClick = false;
    engine::Tweens::Scale(NextBtn->Owner(), glm::vec3(0.0f), 0.3f);
}

void SelectDressUIViewBase::NextBtnClick() {
    // A second tap while the button shrinks away would start the next phase twice.
    if (!NextBtn || !NextBtn->allowClick) return;
    HideNextBtn();
    // The call holds only the flow's operation, so it runs even if the screen is gone by then.
    engine::Tweens::DelayedCall(1.0f, NextPhase());
}
