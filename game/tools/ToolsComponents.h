#pragma once
// Registers the game tools' components with the scene loader.
void RegisterToolsGameComponents();
