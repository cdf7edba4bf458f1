#pragma once
// The game's small helpers: the threshold reader of the design tables, text, animation-clip and texture helpers.
// The table reader lives in game/tables, the rest in game/tools.
#include "engine/core/SceneObject.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class AnimationController;
class Node;
class RenderTexture;
class Texture;
}  // namespace engine

class Util {
public:
    // A threshold field such as "5+" reads 5: every "+" goes, then the rest is read as a whole number.
    // Nothing when the text is not a number; the caller decides what that means for its table.
    [[nodiscard]] static std::optional<int> ParseToMinInt2(std::string_view pText);

    // The whole text as a 32-bit integer (surrounding spaces and a sign allowed), else 0.
    [[nodiscard]] static int ConvertStringToInt32(std::string_view text);
    [[nodiscard]] static bool IsNullOrEmpty(const std::string* text) { return !text || text->empty(); }
    [[nodiscard]] static bool IsNullOrEmpty(std::string_view text) { return text.empty(); }

    // Seconds of the first clip of the controller by that name; 0 when there is none.
    [[nodiscard]] static float animClipLength(const engine::AnimationController& animator, std::string_view clipName);

    // The first object whose parent's object is active (its own flag is not looked at); nullptr when none is.
    [[nodiscard]] static engine::SceneObject* GetActiveSceneObject(const std::vector<engine::SceneObject*>& objects);
    // The first direct child that is active itself; nullptr when none is.
    [[nodiscard]] static engine::SceneObject* GetActiveSceneObject(const engine::Node& node);

    // Every T on the parent and below it (active objects only, as the engine searches by default).
    template <typename T>
    [[nodiscard]] static std::vector<T*> GetT(const engine::SceneObject& parent) {
        return parent.GetComponentsInChildren<T>();
    }

    // The render texture's pixels in a new clamped 32-bit texture; the render texture is left active.
    [[nodiscard]] static std::shared_ptr<engine::Texture> RenderTexture2Texture2D(engine::RenderTexture& renderTexture);
    // The texture scaled into a render texture of half its size (rounded down), without depth; left active.
    [[nodiscard]] static std::unique_ptr<engine::RenderTexture> Texture2D2RenderTexture(const engine::Texture& texture);
};
