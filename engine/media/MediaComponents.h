#pragma once
// Registers the media layer's components (Camera, Light, MeshRenderer, SkinnedMeshRenderer, ParticleEmitter)
// with their fields for scene files and for Instantiate's reference remapping. Safe to call more than once.
namespace engine {

void RegisterMediaComponents();

}  // namespace engine
