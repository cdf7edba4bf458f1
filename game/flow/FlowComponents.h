#pragma once
// Registers the game flow's components for scene and template files.
void RegisterFlowGameComponents();
