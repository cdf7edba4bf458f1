/*
 * Plays the unlock display as a chain of sequences. Init reads the finished day's lists and starts
 * the dance stage; each stage clears the container, adds its icons, waits for Continue and then
 * awaits the next one, until the shoes stage hands over to GameManager. Show and
 * allowClickContinueBtn link the stage to the button: the stage raises both, and ContinueBtnClick
 * lowers both, which ends the wait.
 */
#include "game/ui/LockPanel.h"

#include "engine/core/Engine.h"
#include "engine/media/Sprite.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManager.h"
#include "game/tables/ItemUnlockGLD.h"
#include "game/tools/TransformExtensions.h"

LockPanel::LockPanel() {
    // One icon in the middle, two side by side, three as a triangle with one above.
    m_iconPos[1] = {{0, 0, 0}};
    m_iconPos[2] = {{-55, 0, 0}, {55, 0, 0}};
    m_iconPos[3] = {{0, 25, 0}, {-60, -25, 0}, {60, -25, 0}};
}

void LockPanel::Init() {
    // The finished day is one less than the current one: with Day at 4, the unlocks of day 3 are
    // read. The outfit and shoes entries count alike, since they open once Day is past their
    // unlock day.
    CurDay = GameData::GetInstance().Day - 1;
    const ItemUnlockGLD& items = ItemUnlockGLD::GetInstance();
    DanceList = items.GetUnlockDanceWithDay(CurDay);
    SuitList = items.GetUnlockSuitWithDay(CurDay);
    ShoesList = items.GetUnlockShoesWithDay(CurDay);
    // An inactive panel gets its lists but starts no stage, so EndUnlock is not reached from here
    // either.
    if (!Owner().ActiveInHierarchy()) return;
    engine::StartSequence(*this, ShowDanceItem());
}

engine::Sequence LockPanel::ShowDanceItem() {
    return ShowStage(Stage::Dance);
}
engine::Sequence LockPanel::ShowSuitItem() {
    return ShowStage(Stage::Suit);
}
engine::Sequence LockPanel::ShowShoesItem() {
    return ShowStage(Stage::Shoes);
}

glm::vec3 LockPanel::IconPosition(int count, int i) const {
    const auto row = m_iconPos.find(count);
    // For three icons, icon 1 stands at (-60, -25). A stage of more than three needs its own row
    // in the constructor, because without one all its icons land in the centre.
    if (row == m_iconPos.end() || i < 0 || i >= static_cast<int>(row->second.size())) return {0, 0, 0};
    return row->second[i];
}

void LockPanel::ClearIcons() {
    TransformExtensions::RemoveAllChildren(ItemIcon.get());
}

void LockPanel::AddIcon(const std::string& pName, int count, int i) {
    const auto unlockItem = engine::Resources::Load<engine::Template>("UnlockItem");
    if (!unlockItem || !unlockItem->Root() || !ItemIcon) return;
    engine::SceneObject& icon = unlockItem->Instantiate();
    icon.SetName(pName);
    icon.GetNode().SetPosition({0, 0, 0});
    icon.GetNode().SetRotation(glm::quat(1, 0, 0, 0));
    if (auto* image = icon.GetComponentInChildren<engine::Image>(true)) {
        image->sprite = engine::Resources::Load<engine::Sprite>(pName);
        // A move's entry reads "Pose N"; without a picture of that name it shows the move's own icon, N.
        if (!image->sprite)
            if (const auto move = ItemUnlockGLD::MoveNumberOf(pName))
                image->sprite = engine::Resources::Load<engine::Sprite>(std::to_string(*move));
    }
    icon.GetNode().SetParent(ItemIcon.get(), true);
    // Position and scale are relative to the parent, so they are set after the icon was attached.
    icon.GetNode().SetLocalPosition(IconPosition(count, i));
    icon.GetNode().SetLocalScale({0, 0, 0});
    engine::Tweens::Scale(icon.GetNode(), {1, 1, 1}, 0.3f).SetEase(engine::Ease::OutBack);
}

engine::Sequence LockPanel::ShowStage(Stage stage) {
    ClearIcons();
    const std::optional<std::vector<std::string>>& list =
        stage == Stage::Dance ? DanceList : (stage == Stage::Suit ? SuitList : ShoesList);
    // A list without a value counts like an empty one, and the stage is passed over.
    if (list && !list->empty()) {
        // A copy: the lists may be read again by a later Init while this stage runs.
        const std::vector<std::string> names = *list;
        const int n = static_cast<int>(names.size());
        for (int i = 0; i < n; ++i) {
            AddIcon(names[i], n, i);
            co_await engine::WaitSeconds(0.1f);
        }
        // Three icons take 0.3 s to add, so Continue opens after 0.8 s, when the last icon's 0.3 s
        // pop is over.
        co_await engine::WaitSeconds(0.5f);
        allowClickContinueBtn = true;
        Show = true;
        while (Show) co_await engine::WaitEndOfFrame();
    }
    // What follows the stage runs at once, so a stage with nothing to show costs no frame.
    switch (stage) {
        case Stage::Dance:
            co_await ShowSuitItem();
            break;
        case Stage::Suit:
            co_await ShowShoesItem();
            break;
        case Stage::Shoes:
            if (GameManager::Instance) GameManager::Instance->EndUnlock();
            break;
    }
}

void LockPanel::ContinueBtnClick() {
    if (!allowClickContinueBtn) return;
    Show = false;
    // Dropped with the first click, so a second one cannot skip the next stage, which raises the
    // flag again only once its own icons are up.
    allowClickContinueBtn = false;
}
