/*
 * Turns pointer events, the interactable flag and canvas group permission into one selection
 * state, and fades a graphic to that state's tint. The pointer handlers edit two id lists and then
 * go through RefreshState, which works the state out afresh and acts only when it differs from the
 * last one applied. Enabling forces an instant tint, while disabling empties the lists. A click
 * skips the pointer lists and checks only that the button is active and interactable.
 */
#include "engine/ui/Button.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

namespace engine {

Graphic* Selectable::Target() const {
    if (Graphic* graphic = targetGraphic.get()) return graphic;
    return GetComponent<Graphic>();
}

void Selectable::SetInteractable(bool interactable) {
    if (m_interactable == interactable) return;
    m_interactable = interactable;
    RefreshState();
}

bool Selectable::IsInteractable() const {
    return m_interactable && CanvasGroup::Interactable(GetNode());
}

// The order of the tests ranks the states: a pointer that goes down and then slides out still
// gives Pressed, and its up then gives Normal.
SelectionState Selectable::StateFor(bool groupsAllow) const {
    if (!m_interactable || !groupsAllow) return SelectionState::Disabled;
    if (IsPointerDown()) return SelectionState::Pressed;
    if (IsPointerInside()) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

SelectionState Selectable::CurrentState() const {
    return StateFor(CanvasGroup::Interactable(GetNode()));
}

void Selectable::RefreshState(bool instant) {
    RefreshState(CanvasGroup::Interactable(GetNode()), instant);
}

void Selectable::RefreshState(bool groupsAllow, bool instant) {
    const SelectionState state = StateFor(groupsAllow);
    if (m_applied && state == m_appliedState) return;
    // Recorded before the transition and target checks, so a graphic or transition set later shows
    // only at the next state change or enable.
    m_applied = true;
    m_appliedState = state;
    if (transition != SelectionTransition::ColorTint) return;
    Graphic* target = Target();
    if (!target) return;
    glm::vec4 tint = colors.normalColor;
    switch (state) {
        case SelectionState::Highlighted:
            tint = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            tint = colors.pressedColor;
            break;
        case SelectionState::Disabled:
            tint = colors.disabledColor;
            break;
        case SelectionState::Normal:
            break;
    }
    // The multiplier scales alpha too: at 2, the default disabled alpha of 128/255 becomes about
    // 1.
    target->CrossFadeColor(tint * colors.colorMultiplier, instant ? 0.0f : colors.fadeDuration);
}

namespace {

void AddPointer(std::vector<int>& ids, int id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

}  // namespace

void Selectable::OnPointerDown(PointerEventData& data) {
    AddPointer(m_pointersDown, data.pointerId);
    RefreshState();
}

void Selectable::OnPointerUp(PointerEventData& data) {
    std::erase(m_pointersDown, data.pointerId);
    RefreshState();
}

void Selectable::OnPointerEnter(PointerEventData& data) {
    AddPointer(m_pointersInside, data.pointerId);
    RefreshState();
}

void Selectable::OnPointerExit(PointerEventData& data) {
    std::erase(m_pointersInside, data.pointerId);
    RefreshState();
}

void Selectable::OnEnable() {
    m_applied = false;
    RefreshState(true);
}

void Selectable::OnDisable() {
    // An id left here would still count as down after the next enable if its up never arrived.
    m_pointersDown.clear();
    m_pointersInside.clear();
    m_applied = false;
    if (transition == SelectionTransition::ColorTint)
        if (Graphic* target = Target()) target->CrossFadeColor(glm::vec4(1.0f), 0.0f);
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace engine
