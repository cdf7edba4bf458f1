#pragma once
// Registers the UI components (Canvas, CanvasGroup, Image, Text, RaycastTarget, RectMask, Button, ScrollRect,
// the layout groups, ContentSizeFitter, LayoutElement) with their fields for scene files and for Instantiate's
// reference remapping. Safe to call more than once.
namespace engine {

void RegisterUiComponents();

}  // namespace engine
