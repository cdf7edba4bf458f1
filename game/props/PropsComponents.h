#pragma once
// Registers the touch-posing props with the scene loader.
void RegisterPropsGameComponents();
