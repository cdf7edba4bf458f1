/*
 * Polls the show view on each update and reacts to the change from not playing to playing, with
 * m_started holding it to one start per enable.
 */
#include "game/flow/MiniGameStarter.h"

#include "game/flow/GameData.h"
#include "game/flow/GameManager.h"
#include "game/tables/DayGLD.h"
#include "game/ui/OnShowUIView.h"
#include "game/ui/UIManager.h"

void MiniGameStarter::OnEnable() {
    m_wasMoving = false;
    m_started = false;
}

bool MiniGameStarter::WantsMiniGame() const {
    if (everyLevel) return true;
    const GameData& data = GameData::GetInstance();
    return data.Level >= DayGLD::GetInstance().GetDayLevel(data.Day);
}

void MiniGameStarter::OnUpdate() {
    GameManager* game = GameManager::Instance;
    const UIManager* ui = UIManager::Instance;
    const OnShowUIView* show = ui ? ui->onShowUIView.get() : nullptr;
    if (!game || !show) return;
    // The routine plays from the end of the show's lead-in to its last move.
    const bool moving = show->IsPlaying();
    // A refused start is not retried: m_wasMoving still turns true below, so the next chance is
    // the next change from still to playing.
    if (moving && !m_wasMoving && !m_started && !game->OnMiniGame && WantsMiniGame()) {
        m_started = true;
        game->StartMiniGame();
    }
    m_wasMoving = moving;
}
