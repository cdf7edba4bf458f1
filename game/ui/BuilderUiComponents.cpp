#include "game/ui/BuilderUiComponents.h"

#include "engine/resources/ComponentFields.h"
#include "engine/ui/ScrollRect.h"
#include "game/ui/ComUiDragOperationControl.h"
#include "game/ui/ScrollRectView.h"

void RegisterBuilderUiComponents() {
    engine::ComponentFields<ScrollRectView>("ScrollRectView").Inherit<engine::ScrollRect>();
    engine::ComponentFields<ComUiDragOperationControl>("ComUiDragOperationControl");
}
