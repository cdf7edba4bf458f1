#pragma once
// What the day's screens load when they first open, loaded ahead of them, one asset a frame from the game's
// start: the move list's entry and icons, the outfit and shoe lists' entry and icons, the screens' music, the
// show's coin, and the unlock panel's entry and the moves' pictures it shows. A screen that opens then finds them
// in the resource cache, and its first frame costs what its later frames do. Each picture and mesh is handed to
// the renderer (when there is one) to upload ahead too, so the first frame that draws it does not. Missing assets
// are left to the screen that wants them (which says so); the order is the order a day first needs them.
#include "engine/sequence/Sequence.h"

#include <string>
#include <vector>

struct PreloadItem {
    enum class Kind { Template, Sprite, AudioClip };
    Kind kind = Kind::Sprite;
    std::string path;
};

// The list, from the item table and the current engine's scene (every ScreenMusic's clip, inactive screens
// included).
[[nodiscard]] std::vector<PreloadItem> DayPreloadList();
// Loads `items` into the resource cache, one after each frame, and asks for their pictures and meshes to be
// uploaded ahead.
engine::Sequence PreloadAhead(std::vector<PreloadItem> items);
