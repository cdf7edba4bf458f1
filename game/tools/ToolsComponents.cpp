/*
 * Registers CommonColliderTrigger by constructing a ComponentFields object with its scene name.
 */
#include "game/tools/ToolsComponents.h"

#include "engine/resources/ComponentFields.h"
#include "game/tools/CommonColliderTrigger.h"

void RegisterToolsGameComponents() {
    engine::ComponentFields<CommonColliderTrigger>("CommonColliderTrigger");
}
