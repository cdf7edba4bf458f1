#pragma once
// Registers the ads glue's components with the scene loader.
void RegisterAdsGameComponents();
