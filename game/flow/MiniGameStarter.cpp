/*
 * Polls the dancer's allowMove flag each frame and starts the mini-game when it turns from false
 * to true, at most once per activation.
 */
#include "game/flow/MiniGameStarter.h"

#include "game/characters/PlayerManager.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManager.h"
#include "game/tables/DayGLD.h"

void MiniGameStarter::OnEnable() {
    m_wasMoving = false;
    m_started = false;
}

bool MiniGameStarter::WantsMiniGame() const {
    if (everyLevel) return true;
    const GameData& data = GameData::GetInstance();
    // In a day of three levels, only level 3 and above qualify.
    return data.Level >= DayGLD::GetInstance().GetDayLevel(data.Day);
}

void MiniGameStarter::OnUpdate() {
    GameManager* game = GameManager::Instance;
    const PlayerManager* player = PlayerManager::Instance;
    if (!game || !player) return;
    // The show screen opens the drags when the first move starts: that is when the routine plays.
    const bool moving = player->allowMove;
    if (moving && !m_wasMoving && !m_started && !game->OnMiniGame && WantsMiniGame()) {
        m_started = true;
        game->StartMiniGame();
    }
    // Recorded even when nothing started, so a flag that stays true counts as one rise.
    m_wasMoving = moving;
}
