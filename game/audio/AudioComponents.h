#pragma once
// Makes the game's audio components known to scene and template files.
void RegisterAudioGameComponents();
