/*
 * Keeps one slot's move number and icon together and turns the number into animation names for the
 * characters. AddDance stores the number that PlayDance and OnShowPlayDance read later, so it has
 * to run before either of them. The highlight is switched on its own and does not follow whether
 * the slot is filled.
 */
#include "game/ui/CreatePoleDanceUIDanceRootView.h"

#include "engine/core/SceneObject.h"
#include "engine/resources/Resources.h"
#include "engine/tween/Tweens.h"
#include "game/characters/PlayerManager.h"
#include "game/characters/TeacherManager.h"

#include <string>

namespace {

void SetImageActive(const engine::Ref<engine::Image>& image, bool active) {
    if (image) image->Owner().SetActive(active);
}

}  // namespace

void CreatePoleDanceUIDanceRootView::Init() {
    SetImageActive(bg, false);
    SetImageActive(danceIcon, false);
}

void CreatePoleDanceUIDanceRootView::AddDance(int pIconNum) {
    DanceNum = pIconNum;
    if (danceIcon) {
        danceIcon->sprite = engine::Resources::Load<engine::Sprite>("Top" + std::to_string(pIconNum));
        danceIcon->Owner().SetActive(true);
    }
    // On a slot that is not active in the hierarchy the number and icon are still set, just
    // without the pulse.
    if (Owner().ActiveInHierarchy()) engine::StartSequence(*this, Pulse());
}

// Grows the slot to one and a half over 0.15 s, then back to its size over the next 0.15 s.
engine::Sequence CreatePoleDanceUIDanceRootView::Pulse() {
    engine::Tweens::Scale(GetNode(), glm::vec3(1.5f), 0.15f);
    co_await engine::WaitSeconds(0.15f);
    engine::Tweens::Scale(GetNode(), glm::vec3(1.0f), 0.15f);
}

void CreatePoleDanceUIDanceRootView::RemoveDance() {
    DanceNum = 0;
    SetImageActive(danceIcon, false);
}

void CreatePoleDanceUIDanceRootView::ShowAddBg() {
    SetImageActive(bg, true);
}
void CreatePoleDanceUIDanceRootView::HideAddBg() {
    SetImageActive(bg, false);
}

void CreatePoleDanceUIDanceRootView::PlayDance() {
    // Move 3 gives "Teacher3" for both characters, while OnShowPlayDance sends the plain "3".
    const std::string trigger = "Teacher" + std::to_string(DanceNum);
    if (PlayerManager::Instance) PlayerManager::Instance->PlayAni(trigger);
    if (TeacherManager::Instance) TeacherManager::Instance->PlayAni(trigger);
}

void CreatePoleDanceUIDanceRootView::OnShowPlayDance() {
    if (PlayerManager::Instance) PlayerManager::Instance->PlayAni(std::to_string(DanceNum));
}
