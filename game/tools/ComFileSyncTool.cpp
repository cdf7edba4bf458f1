/*
 * Loads the table-sync record through ToolSettings and shares one instance; a failed load leaves
 * null, so the next Instance call tries again.
 */
#include "game/tools/ComFileSyncTool.h"

#include "game/tools/ToolSettings.h"

const ComFileSyncTool* ComFileSyncTool::Instance() {
    static std::shared_ptr<const ComFileSyncTool> instance;
    if (engine::IsNullOrDestroyed(instance)) instance = ToolSettings::Load<ComFileSyncTool>(RESOURCE_PATH);
    return instance.get();
}

std::shared_ptr<ComFileSyncTool> ComFileSyncTool::LoadFromFile(const std::filesystem::path& file) {
    return ToolSettings::LoadFromFile(file, "FileItems", &ComFileSyncTool::FileItems);
}
