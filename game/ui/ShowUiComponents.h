#pragma once
// The show, result and unlock screens' components, for scene and template files.
void RegisterShowUiComponents();
