#include "engine/ui/Button.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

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

SelectionState Selectable::StateFor(bool groupsAllow) const {
    if (!m_interactable || !groupsAllow) return SelectionState::Disabled;
    if (m_pointerDown) return SelectionState::Pressed;
    if (m_pointerInside) return SelectionState::Highlighted;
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
    target->CrossFadeColor(tint * colors.colorMultiplier, instant ? 0.0f : colors.fadeDuration);
}

void Selectable::OnPointerDown(PointerEventData&) {
    m_pointerDown = true;
    RefreshState();
}

void Selectable::OnPointerUp(PointerEventData&) {
    m_pointerDown = false;
    RefreshState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    m_pointerInside = true;
    RefreshState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    m_pointerInside = false;
    RefreshState();
}

void Selectable::OnEnable() {
    m_applied = false;
    RefreshState(true);
}

void Selectable::OnDisable() {
    m_pointerDown = false;
    m_pointerInside = false;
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
