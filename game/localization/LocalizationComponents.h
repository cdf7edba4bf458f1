#pragma once
// Registers the localized text and image components for scene and template files.
void RegisterLocalizationGameComponents();
