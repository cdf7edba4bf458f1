/*
 * Runs Init on the table singletons one after the other; until then the day table has no rows.
 */
#include "game/tables/GLDManager.h"

#include "game/tables/DayGLD.h"
#include "game/tables/ItemUnlockGLD.h"

std::unique_ptr<GLDManager> GLDManager::Instance;

GLDManager& GLDManager::GetInstance() {
    if (!Instance) Instance = std::make_unique<GLDManager>();
    return *Instance;
}

void GLDManager::InitGLD() {
    DayGLD::GetInstance().Init();
    ItemUnlockGLD::GetInstance().Init();
}
