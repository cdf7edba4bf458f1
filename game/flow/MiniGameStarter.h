#pragma once
// Sits on the show stage and starts the money mini-game when the routine starts playing (at the end of the show's
// lead-in) on the last level of a day, so each day's finale pays coins in all four directions.
// Once per visit of the stage: leaving the stage and coming back arms it again.
#include "engine/core/Component.h"

class MiniGameStarter : public engine::Component {
public:
    // Start it on every show, not only on the day's last level.
    bool everyLevel = false;

    void OnEnable() override;
    void OnUpdate() override;

    // Whether a show of the current day and level gets the mini-game.
    [[nodiscard]] bool WantsMiniGame() const;

private:
    bool m_wasMoving = false;
    bool m_started = false;
};
