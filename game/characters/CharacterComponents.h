#pragma once
// Registers the dancer and teacher components for scene and template files.
void RegisterCharacterGameComponents();
