#pragma once
// The icon recipe: every move's list icon ("N", and "Pose N" for the unlock panel, which names moves by their
// table entry) and routine-slot icon ("TopN") drawn from that move's pose, and every item's icon (its name)
// drawn from the item on a standing dancer, each on a plate.
//
//   {"plates": {"list": PLATE, "slot": PLATE, "item": PLATE},
//    "moves": [{"number": 1, "pose": FIGURE_POSE}, ...],
//    "standing": FIGURE_POSE,
//    "outfits": [{"name": "suit_000_01", "style": "leotard|dress|twopiece", "color": "#..", "accent": "#.."}],
//    "shoes":   [{"name": "shoes_000_01", "style": "heels|boots|sneakers|sandals", "color": "#..", "accent": "#.."}]}
//
// "shoesYaw" (degrees, 50 by default) turns the dancer for the shoes' icons drawn from their models.
// A move may give "moment": the share of its clip (0..1) to draw instead of its most telling frame.
// A plate is a sprite recipe (size, shapes, layers) plus "frame": [x, y, w, h], where the figure goes, and
// "maxScale", the most pixels a head height may take. Its layers may name the shapes "figure", "pole",
// "poleShine", "garment" and "accent", and the colours "item", "itemDark" and "itemAccent".
#include "tools/assetgen/sprites/SpriteRecipe.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

// Appends the icons' sprite recipes. With `modelsRoot` (the assets root) holding the built dancer
// ("models/player1", "anim/DancerClips") and items ("<item name>"), each move is drawn from its own clip and
// each item from its model worn by the dancer; whatever is not there yet is drawn from the recipe's poses and
// styles, with one line in `notes` saying so. False and the reason (with the JSON pointer) in `error`.
bool ExpandIconRecipes(const nlohmann::json& file, const std::filesystem::path& modelsRoot,
                       std::vector<SpriteRecipe>& out, std::vector<std::string>& notes, std::string& error);

}  // namespace assetgen
