#pragma once
// The project's sorting layers, back to front: where transparent meshes and particles overlap, a layer later in
// the list is drawn over an earlier one.
//
// The list is the "SortingLayers" asset of the assets root (content/SortingLayers.json):
//     {"layers": ["Background", "Default", "Effects", "Foreground"]}
// read on first use (and again after the assets root changes). "Default" is always a layer: when the file does
// not name it, it goes first. Without the file the only layer is "Default"; a malformed file is one error line
// and the same fallback.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SortingLayers {
public:
    static constexpr std::string_view kDefault = "Default";
    static constexpr std::string_view kAssetPath = "SortingLayers";

    [[nodiscard]] static const std::vector<std::string>& Names();
    // The layer's place in the list (its drawing order), or -1 when the project has no such layer.
    [[nodiscard]] static int IndexOf(std::string_view name);
    [[nodiscard]] static int DefaultIndex();
    // Replaces the list until Reload() (tests, tools); "Default" is added when missing, repeats are dropped.
    static void Set(std::vector<std::string> names);
    // Forgets the list; the next use reads the asset again.
    static void Reload();
    // Changes whenever the list does, so callers can keep a resolved index until then.
    [[nodiscard]] static unsigned Generation();
};

}  // namespace engine
