#include "game/tools/ToolUnit.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

void ToolUnit::RemoveAllChildrenImmediate(engine::Node& node) {
    const std::vector<engine::Node*> children = node.Children().ToVector();
    for (engine::Node* child : children) {
        child->SetParent(nullptr, false);
        engine::Destroy(&child->Owner());
    }
}

void ToolUnit::DestroySceneObject(engine::SceneObject* object) {
    if (object) engine::Destroy(object);
}

bool ToolUnit::IsUITouched() {
    if (engine::Input::TouchCount() == 0) return false;
    const engine::EventSystem* events = engine::EventSystem::Get();
    return events && events->IsPointerOverGameObject(engine::Input::GetTouch(0).fingerId);
}

glm::vec2 ToolUnit::TouchPosition() {
    if (engine::Input::TouchCount() == 0) return glm::vec2(0.0f);
    return engine::Input::GetTouch(0).position;
}

std::optional<std::tm> ToolUnit::DecodeTime(std::string_view value, std::string_view format) {
    std::istringstream in{std::string(value)};
    try {
        in.imbue(std::locale(""));
    } catch (const std::runtime_error&) {
        // The environment names a locale this machine does not have: read it the neutral way.
        in.imbue(std::locale::classic());
    }
    std::tm time{};
    in >> std::get_time(&time, std::string(format).c_str());
    if (in.fail()) return std::nullopt;
    // Exact: the time written back with the same format must be the text itself (no missing or extra parts,
    // no short fields).
    std::ostringstream written;
    written.imbue(in.getloc());
    written << std::put_time(&time, std::string(format).c_str());
    if (written.str() != value) return std::nullopt;
    return time;
}

void ToolUnit::SetGraphicAlpha(engine::Graphic& graphic, float alpha) {
    graphic.color.a = alpha;
}
