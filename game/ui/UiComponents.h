#pragma once
// Makes the screen manager, the HUD, the main screen and the common widgets known to scene and template files.
void RegisterUiGameComponents();
