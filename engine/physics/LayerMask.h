#pragma once
// Layers (0..31, on every scene object) and masks of them for ray casts.
//
// The built-in layers keep the names the game's content uses: 0 "Default", 1 "TransparentFX",
// 2 "Ignore Raycast", 4 "Water", 5 "UI"; the others are free for the game to name.
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int mask) : value(mask) {}
    constexpr operator int() const { return value; }
    [[nodiscard]] constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < 32 && (static_cast<unsigned>(value) >> layer & 1u) != 0;
    }

    // -1 for an unknown name.
    [[nodiscard]] static int NameToLayer(std::string_view name);
    // "" for an unnamed or out-of-range layer.
    [[nodiscard]] static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names are left out.
    [[nodiscard]] static LayerMask GetMask(std::initializer_list<std::string_view> names);
    static void SetLayerName(int layer, std::string name);
};

}  // namespace engine
