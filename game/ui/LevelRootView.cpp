/*
 * Maps a level's state to one of three sprite names and loads that sprite into the marker; for
 * None the path stays null and nothing is loaded.
 */
#include "game/ui/LevelRootView.h"

#include "engine/media/Sprite.h"
#include "engine/resources/Resources.h"

void LevelRootView::Init(LevelRootType type) {
    const char* path = nullptr;
    switch (type) {
        case LevelRootType::Done:
            path = "Level1";
            break;
        case LevelRootType::CurSelect:
            path = "Level2";
            break;
        case LevelRootType::NotDone:
            path = "Level3";
            break;
        case LevelRootType::None:
            break;
    }
    if (path && img) img->sprite = engine::Resources::Load<engine::Sprite>(path);
}
