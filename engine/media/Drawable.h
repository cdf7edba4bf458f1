#pragma once
// What every component that draws in the 3D pass has: a sorting layer and an order within it.
//
// Opaque meshes are drawn near to far and the depth buffer sorts them. Where transparent meshes and particles
// overlap they are drawn back to front by sorting layer (SortingLayers: later layers over earlier ones), then
// by sortingOrder within the layer (higher over lower), then, among equals, meshes before particles and each
// kind far to near.
#include "engine/core/Component.h"

#include <string>

namespace engine {

class Drawable : public Component {
public:
    int sortingOrder = 0;

    // A layer of the project's list; an unknown name is kept (it may be added to the list later), logs a
    // warning, and draws as "Default" meanwhile.
    void SetSortingLayerName(const std::string& name);
    [[nodiscard]] const std::string& SortingLayerName() const { return m_sortingLayer; }
    // The layer's place in the project's list (its drawing order).
    [[nodiscard]] int SortingLayerIndex() const;

protected:
    // Only the kinds of drawables are components of their own.
    Drawable() = default;
    Drawable(const Drawable&) = default;

private:
    std::string m_sortingLayer{"Default"};
    mutable int m_layerIndex = 0;
    mutable unsigned m_layerGeneration = ~0u;
};

}  // namespace engine
