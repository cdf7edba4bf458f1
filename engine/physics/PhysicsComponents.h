#pragma once
// Registers the collider components and their fields for scene and template files. Safe to call twice.

namespace engine {

void RegisterPhysicsComponents();

}  // namespace engine
