#pragma once
// Buttons: a Selectable tracks whether a pointer is down on it or inside it and tints its target graphic by
// state; a Button adds the click.
//
// The pointer hooks are virtual so that a game button can add its own feedback and then call the base:
//     void OnPointerDown(engine::PointerEventData& data) override {
//         if (!allowClick) return;
//         engine::Button::OnPointerDown(data);
//         ...grow...
//     }
// Derived classes that override OnEnable or OnDisable call the base's too.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

enum class SelectionTransition { None, ColorTint };
enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

struct ColorBlock {
    glm::vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 highlightedColor{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f};
    glm::vec4 pressedColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f};
    glm::vec4 disabledColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 128.0f / 255.0f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;  // seconds of real time
};

class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
public:
    Selectable() = default;
    // A copy keeps the settings, not the pointer state.
    Selectable(const Selectable& other)
        : Component(other),
          transition(other.transition),
          colors(other.colors),
          targetGraphic(other.targetGraphic),
          m_interactable(other.m_interactable) {}

    SelectionTransition transition = SelectionTransition::ColorTint;
    ColorBlock colors;
    // The graphic tinted by state; the graphic on the same object when left empty.
    Ref<Graphic> targetGraphic;

    [[nodiscard]] bool Interactable() const { return m_interactable; }
    void SetInteractable(bool interactable);
    // Interactable itself and allowed by its canvas groups.
    [[nodiscard]] bool IsInteractable() const;

    // Some pointer is down on it / inside it (each finger counts on its own: lifting one of two keeps it pressed).
    [[nodiscard]] bool IsPointerDown() const { return !m_pointersDown.empty(); }
    [[nodiscard]] bool IsPointerInside() const { return !m_pointersInside.empty(); }
    [[nodiscard]] SelectionState CurrentState() const;

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

    void OnEnable() override;
    void OnDisable() override;

    // Applies the state's tint if it changed (the canvas calls it every layout pass, for group changes).
    void RefreshState(bool instant = false);

private:
    friend class CanvasSystem;
    [[nodiscard]] Graphic* Target() const;
    [[nodiscard]] SelectionState StateFor(bool groupsAllow) const;
    // The layout pass knows what the groups above say.
    void RefreshState(bool groupsAllow, bool instant);

    bool m_interactable = true;
    // Ids of the pointers down on it and inside it; an id counts once, an up or exit of an unknown id is a no-op.
    std::vector<int> m_pointersDown;
    std::vector<int> m_pointersInside;
    bool m_applied = false;
    SelectionState m_appliedState = SelectionState::Normal;
};

class Button : public Selectable, public PointerClickHandler {
public:
    Button() = default;
    // A copy starts with no click handlers: they belong to whoever subscribed to the original. Calls bound in
    // the file are the button's own data and come along (Instantiate points them at the copy's objects).
    Button(const Button& other) : Selectable(other) { onClick.CopyBindingsFrom(other.onClick); }

    Event<> onClick;

    // Invokes onClick when the button is active and interactable.
    void OnPointerClick(PointerEventData& data) override;
    // The click as code would trigger it (same checks).
    void Press();
};

}  // namespace engine
