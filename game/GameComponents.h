#pragma once
// Makes every component of the game (and of the engine beneath it) known to scene and template files.
void RegisterGameComponents();
