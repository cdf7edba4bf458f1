#pragma once
// Registers the safe-area components with the scene loader.
void RegisterSafeAreaGameComponents();
