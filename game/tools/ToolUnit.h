#pragma once
// Touch and UI helpers, list shuffling and alpha.
#include "engine/core/Random.h"

#include <algorithm>
#include <ctime>
#include <glm/vec2.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {
class Graphic;
class Node;
class SceneObject;
}  // namespace engine

class ToolUnit {
public:
    // Detaches every direct child and destroys it, so the node has no children from now on (the objects
    // themselves go at the end of the frame).
    static void RemoveAllChildrenImmediate(engine::Node& node);
    static void DestroySceneObject(engine::SceneObject* object);

    // A new list: each element in turn is inserted at a random index below the new list's current count, so
    // the first element always ends up last. The input stays as it is.
    template <typename T>
    static std::vector<T> RandomSort(const std::vector<T>& list) {
        std::vector<T> sorted;
        sorted.reserve(list.size());
        for (const T& item : list) {
            const int index = engine::Random::Range(0, static_cast<int>(sorted.size()));
            // Appended and rotated into place: the same as an insert at `index`, which g++ 12 warns about at -O3
            // with a false buffer overflow.
            sorted.push_back(item);
            std::rotate(sorted.begin() + index, sorted.end() - 1, sorted.end());
        }
        return sorted;
    }

    // Whether the first touch of the frame is over a UI element; false while no finger is down.
    [[nodiscard]] static bool IsUITouched();
    // The first touch's screen position; (0, 0) while no finger is down.
    [[nodiscard]] static glm::vec2 TouchPosition();

    // A date-time read with exactly that format (strftime conversions such as "%Y-%m-%d %H:%M:%S") under the
    // user's locale; nothing when the text does not match the whole format.
    [[nodiscard]] static std::optional<std::tm> DecodeTime(std::string_view value, std::string_view format);

    // Keeps red, green and blue.
    static void SetGraphicAlpha(engine::Graphic& graphic, float alpha);
};
