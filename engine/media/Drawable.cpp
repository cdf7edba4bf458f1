/*
 * Resolves a sorting layer name to its drawing index and caches it until the layer list's
 * generation changes.
 */
#include "engine/media/Drawable.h"

#include "engine/core/Log.h"
#include "engine/media/SortingLayers.h"

namespace engine {

void Drawable::SetSortingLayerName(const std::string& name) {
    m_sortingLayer = name;
    // Forces the next SortingLayerIndex call to look the new name up, even though the list itself
    // is unchanged.
    m_layerGeneration = ~0u;
    if (SortingLayers::IndexOf(name) < 0)
        Log::Warning("{}.json: no sorting layer named '{}'; drawn in \"{}\"", SortingLayers::kAssetPath, name,
                     SortingLayers::kDefault);
}

int Drawable::SortingLayerIndex() const {
    const unsigned generation = SortingLayers::Generation();
    if (generation != m_layerGeneration) {
        const int index = SortingLayers::IndexOf(m_sortingLayer);
        m_layerIndex = index >= 0 ? index : SortingLayers::DefaultIndex();
        m_layerGeneration = generation;
    }
    return m_layerIndex;
}

}  // namespace engine
