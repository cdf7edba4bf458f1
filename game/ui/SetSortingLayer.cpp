/*
 * Copies the configured layer name and order onto a renderer. A renderer found on the own object
 * is kept in MyRenderer, so later calls skip the lookup.
 */
#include "game/ui/SetSortingLayer.h"

#include "engine/core/Log.h"

void SetSortingLayer::OnEnable() {
    SetLayer();
}

void SetSortingLayer::SetLayer() {
    if (!MyRenderer) MyRenderer = engine::Ref<engine::Drawable>(GetComponent<engine::Drawable>());
    engine::Drawable* renderer = MyRenderer.get();
    if (!renderer) {
        engine::Log::Error("SetSortingLayer on '{}': no renderer to sort", Owner().Name());
        return;
    }
    renderer->SetSortingLayerName(MySortingLayer);
    renderer->sortingOrder = MySortingOrderInLayer;
}
