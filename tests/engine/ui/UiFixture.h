#pragma once
// A canvas on a screen of the reference size (one canvas unit per pixel, origin at the bottom-left corner),
// scripted pointers, and a recorder of the pointer events an object receives.
#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace uitest {

constexpr float kFrame = 1.0f / 60.0f;

// Every pointer event of its object, as "name:event" (drag events also keep their delta).
class Recorder : public engine::Component,
                 public engine::PointerEnterHandler,
                 public engine::PointerExitHandler,
                 public engine::PointerDownHandler,
                 public engine::PointerUpHandler,
                 public engine::PointerClickHandler,
                 public engine::BeginDragHandler,
                 public engine::DragHandler,
                 public engine::EndDragHandler {
public:
    explicit Recorder(std::vector<std::string>* log) : m_log(log) {}
    std::vector<glm::vec2> dragDeltas;
    std::vector<int> upIds;
    std::vector<int> downIds;

    void OnPointerEnter(engine::PointerEventData&) override { Add("enter"); }
    void OnPointerExit(engine::PointerEventData&) override { Add("exit"); }
    void OnPointerDown(engine::PointerEventData& data) override {
        downIds.push_back(data.pointerId);
        Add("down");
    }
    void OnPointerUp(engine::PointerEventData& data) override {
        upIds.push_back(data.pointerId);
        Add("up");
    }
    void OnPointerClick(engine::PointerEventData&) override { Add("click"); }
    void OnBeginDrag(engine::PointerEventData&) override { Add("begin"); }
    void OnDrag(engine::PointerEventData& data) override {
        dragDeltas.push_back(data.delta);
        Add("drag");
    }
    void OnEndDrag(engine::PointerEventData&) override { Add("end"); }

private:
    void Add(const char* what) { m_log->push_back(Owner().Name() + ":" + what); }
    std::vector<std::string>* m_log;
};

class UiTest : public ::testing::Test {
protected:
    struct ScreenSetup {
        ScreenSetup() {
            engine::Platform::Reset();
            engine::Platform::SetScreenSize(750, 1334);
        }
        ~ScreenSetup() { engine::Platform::Reset(); }
    };
    ScreenSetup screen;
    engine::Engine engine;
    engine::ScriptedInputBackend& script =
        engine.GetSubsystem<engine::InputSystem>().AddBackend(std::make_unique<engine::ScriptedInputBackend>());
    engine::SceneObject& canvasObject = engine.CreateObject("Canvas");
    engine::Canvas& canvas = canvasObject.AddComponent<engine::Canvas>();
    std::vector<std::string> log;

    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(kFrame);
    }

    // A rect node of that size centred at `centre`: canvas units from the canvas's bottom-left corner for a child
    // of the canvas, from the parent's centre otherwise.
    engine::SceneObject& Box(const std::string& name, glm::vec2 centre, glm::vec2 size,
                             engine::Node* parent = nullptr) {
        engine::SceneObject& object = engine.CreateObject(name, parent ? parent : &canvasObject.GetNode());
        engine::RectData& rect = object.GetNode().Rect();
        rect.sizeDelta = size;
        if (!parent) rect.anchorMin = rect.anchorMax = glm::vec2(0.0f);
        rect.anchoredPosition = centre;
        engine::RectLayout::Apply(object.GetNode());
        return object;
    }
    engine::Image& ImageBox(const std::string& name, glm::vec2 centre, glm::vec2 size, engine::Node* parent = nullptr) {
        return Box(name, centre, size, parent).AddComponent<engine::Image>();
    }
    Recorder& Record(engine::SceneObject& object) { return object.AddComponent<Recorder>(&log); }

    // The log lines of one object, without its name.
    [[nodiscard]] std::vector<std::string> EventsOf(const std::string& name) const {
        std::vector<std::string> events;
        for (const std::string& line : log)
            if (line.starts_with(name + ":")) events.push_back(line.substr(name.size() + 1));
        return events;
    }

    [[nodiscard]] static glm::vec2 ScreenCentre(const engine::Node& node) {
        const auto corners = engine::RectLayout::ScreenCorners(node);
        return (corners[0] + corners[2]) * 0.5f;
    }
};

}  // namespace uitest
