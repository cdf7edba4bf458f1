#pragma once
// Registers the animation layer's components (AnimationController, AnimationPlayer) with their fields.
// Safe to call more than once.
namespace engine {

void RegisterAnimComponents();

}  // namespace engine
