/*
 * Pairs component type names and field names, as text, with the C++ classes and members they fill,
 * for four character components.
 */
#include "game/characters/CharacterComponents.h"

#include "engine/resources/ComponentFields.h"
#include "game/characters/PlayerDress.h"
#include "game/characters/PlayerManager.h"
#include "game/characters/PoleHold.h"
#include "game/characters/TeacherManager.h"

void RegisterCharacterGameComponents() {
    engine::ComponentFields<PlayerManager>("PlayerManager")
        .Field("RootList", &PlayerManager::RootList)
        .Field("MoveSpeed", &PlayerManager::MoveSpeed)
        .Field("allowMove", &PlayerManager::allowMove)
        .Field("MoveYMax", &PlayerManager::MoveYMax)
        .Field("MoveYMin", &PlayerManager::MoveYMin)
        .Field("HorizontalMoveSpeed", &PlayerManager::HorizontalMoveSpeed)
        .Field("MiniGameMoveYMax", &PlayerManager::MiniGameMoveYMax)
        .Field("MiniGameMoveYMin", &PlayerManager::MiniGameMoveYMin);
    // Registered by type name alone; none of its members are offered as fields.
    engine::ComponentFields<TeacherManager>("TeacherManager");
    // PlayerManager::InitPlayer adds a PoleHold to a dancer whose model has none; these two
    // heights then keep the class's own values.
    engine::ComponentFields<PoleHold>("PoleHold")
        .Field("startHeight", &PoleHold::startHeight)
        .Field("fullHeight", &PoleHold::fullHeight);
    engine::ComponentFields<PlayerDress>("PlayerDress")
        .Field("SuitName", &PlayerDress::SuitName)
        .Field("ShoesName", &PlayerDress::ShoesName);
}
