#pragma once
// Puts the generated art on screen outside the game: a figure dressed the way the game dresses her (a new
// skinned part bound to her own bones by name), posed at a moment of a clip, and the contact sheet of every
// move, dancer and stage set drawn through the real renderer.
#include "engine/core/Engine.h"
#include "engine/media/AnimationClip.h"
#include "engine/media/Model.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace artpreview {

// How a garment was bound: bones of its mesh that found a node of the same name on the figure, and those that
// did not.
struct Binding {
    engine::SceneObject* part = nullptr;
    int bound = 0;
    std::vector<std::string> missing;
};

// Builds a part from every skinned mesh of `item` under `figure` (the instance's root object), its bones the
// figure's nodes of the same names below "Bip001".
std::vector<Binding> Dress(engine::SceneObject& figure, const engine::Model& item);

// Poses a figure at `seconds` into a clip and refreshes the skins below it.
void PoseAt(engine::SceneObject& figure, const engine::AnimationClip& clip, float seconds);

// Writes the contact sheet as a PNG; false with a reason when no GL context can be made or a file is missing.
bool WriteContactSheet(const std::filesystem::path& assets, const std::filesystem::path& png, std::string& error);

}  // namespace artpreview
