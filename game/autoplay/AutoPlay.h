#pragma once
// A bot that plays the game as a player would: it looks at the screen that is up, finds the buttons it shows and
// taps them through the scripted pointer (so every tap goes through input, the event system and the buttons),
// builds a routine that holds the wanted move, dresses the dancer in unlocked items, drags her toward each money
// direction of the finale, collects and continues. Call Update() after every Engine::Step.
#include "engine/core/Node.h"
#include "engine/input/ScriptedInputBackend.h"

#include <functional>
#include <string>

class AutoPlay {
public:
    struct Options {
        int levels = 0;  // stop after this many levels (0: no limit by levels)
        int days = 0;    // stop after this many finished days (0: no limit by days)
    };
    enum class Phase { None, MainScene, RoutineBuilder, Outfit, Shoes, Show, Result, Unlock, Exit };

    AutoPlay(engine::ScriptedInputBackend& pointer, Options options, std::function<void(const std::string&)> print);

    void Update();

    // The limits are reached and the next level's main screen is up (or nothing more can be played).
    [[nodiscard]] bool Done() const { return m_done; }
    [[nodiscard]] Phase CurrentPhase() const { return m_phase; }
    [[nodiscard]] int LevelsPlayed() const { return m_levelsPlayed; }
    [[nodiscard]] int DaysPlayed() const { return m_daysPlayed; }
    // Coins the show's fountains paid out while the bot played.
    [[nodiscard]] int CoinsLanded() const { return m_coinsLanded; }
    // The items the unlock panel showed while the bot played, in the order they came up.
    [[nodiscard]] const std::vector<std::string>& UnlockedSeen() const { return m_unlockedSeen; }

    [[nodiscard]] static const char* PhaseName(Phase phase);
    // The screen that is up now; `previous` is what was up before (nothing up after a screen means the exit).
    [[nodiscard]] static Phase ScreenPhase(Phase previous);

private:
    [[nodiscard]] Phase DetectPhase() const;
    void EnterPhase(Phase phase);
    void Print(const std::string& line) const;

    // Taps the centre of the node when a tap there would land on it; false when it is hidden or covered.
    bool TapIfShown(const engine::Node& node);
    [[nodiscard]] bool Busy() const;

    void PlayMain();
    void PlayRoutineBuilder();
    void PlayDress(bool outfit);
    void PlayShow();
    // Presses and holds the drag that serves a money direction (0: lets go).
    void HoldFor(int state);
    void PlayResult();
    void PlayUnlock();
    void TrackProgress();

    engine::ScriptedInputBackend& m_pointer;
    Options m_options;
    std::function<void(const std::string&)> m_print;

    Phase m_phase = Phase::None;
    double m_phaseStart = 0.0;
    double m_readyAt = 0.0;  // game time before which the bot does not act again
    bool m_done = false;
    int m_levelsPlayed = 0;
    int m_daysPlayed = 0;
    int m_lastDay = 0;
    int m_lastLevel = 0;
    int m_lastMoney = 0;
    int m_coinsLanded = 0;
    bool m_dressed = false;
    bool m_holding = false;
    int m_dragState = -1;  // the money direction the held drag serves
    int m_movesSeen = -1;
    double m_lastMoveAt = 0.0;
    std::vector<std::string> m_unlockedSeen;
};
