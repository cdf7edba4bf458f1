#pragma once
// What a locked move or item shows and does: its label gives the day on which it opens, in the player's
// language, and a tap on it is answered by a small shake of the lock, without a sound.
#include "engine/core/Component.h"
#include "engine/core/Node.h"

#include <string>

// "Day 3" in the player's language; the day plate and the lock labels share it.
[[nodiscard]] std::string DayLabel(int day);
// The label of an entry whose unlock day is `unlockDay`: it opens the day after that one.
[[nodiscard]] std::string LockLabel(int unlockDay);
// Wobbles the lock about its centre for a moment and leaves it upright.
void ShakeLock(engine::Node& lock);
// A locked entry makes no tap sound: its sound button is switched off while it is locked.
void SilenceTapWhileLocked(engine::Component& entry, bool locked);
