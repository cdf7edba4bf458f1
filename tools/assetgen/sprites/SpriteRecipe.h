#pragma once
// A sprite recipe: a canvas size, named shapes, and layers painted bottom to top.
//
//   {"name": "ui/panel", "size": [128, 128], "border": [l, b, r, t],
//    "shapes": {"body": {"roundrect": [6, 4, 116, 116], "radius": 36}},
//    "layers": [
//      {"shape": "body", "shadow": {"offset": [0, 6], "blur": 5, "color": "#00000080"}},
//      {"shape": "body", "fill": {"top": "#3B2762", "bottom": "panel"}},
//      {"shape": "body", "stroke": {"width": 3, "color": "#FFFFFF22"}},
//      {"shape": "body", "edge": {"width": 3, "color": "#FFFFFF55"}},
//      {"shape": {"circle": [64, 64], "radius": 8}, "erase": true}
//    ]}
//
// A layer paints its shape ("fill"), a blurred copy of it ("shadow", also a glow with no offset), a band just
// inside its outline ("stroke"), a band along its top ("edge", the light catching a rounded top), or cuts it out
// ("erase"); "clip": shape limits any of them. Paints are a colour, {"top", "bottom", "y": [y0, y1]} (a vertical
// gradient, the whole canvas by default) or {"inner", "outer", "center", "radius"} (radial). A colour is
// "#RRGGBB[AA]" or a palette name, optionally with a hex alpha: "panel:D9".
// {"name": ..., "like": "ui/arrow_up", "rotate": 90} repeats another sprite's drawing turned about the canvas
// centre; light and shadows still fall from the top.
// "border" makes the sprite nine-sliced: the sidecar "name.sprite.json" carries it (pixels: left, bottom, right,
// top).
#include "tools/assetgen/sprites/Raster.h"
#include "tools/assetgen/sprites/Shape.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

using Palette = std::map<std::string, glm::vec4>;

struct SpriteRecipe {
    std::string name;
    int width = 0;
    int height = 0;
    std::optional<glm::vec4> border;  // left, bottom, right, top
    nlohmann::json shapes;            // name -> shape
    nlohmann::json layers;
    Palette colours;  // this sprite's own colour names, over the file's palette
    FieldMap fields;  // shapes the program made, named by {"field": name}
};

// Every sprite of a recipe file, "like" entries resolved. False and the reason in `error` on a bad file.
bool ReadSpriteRecipes(const nlohmann::json& file, Palette& palette, std::vector<SpriteRecipe>& out,
                       std::string& error);

// Paints the sprite. False and the reason (naming the sprite and the layer) in `error`.
bool PaintSprite(const SpriteRecipe& recipe, const Palette& palette, Image& out, std::string& error);

// The sidecar written next to a sprite's PNG: its nine-slice borders and the outline it is drawn within (see
// VisibleOutline), each when it has one.
[[nodiscard]] std::string SidecarJson(const SpriteRecipe& recipe, const std::vector<glm::vec2>& outline = {});

}  // namespace assetgen
