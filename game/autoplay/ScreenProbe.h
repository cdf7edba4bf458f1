#pragma once
// What the game shows, for a test that plays it from outside (the browser tests, which can only touch the page):
// the screen that is up, the day, level and money, and where each button a player would press stands, in
// drawable pixels from the bottom-left corner, with whether a tap at its centre would land on it.
//
//   {"phase": "routine builder", "day": 1, "level": 1, "money": 0, "time": 12.5, "width": 540, "height": 960,
//    "filled": 2, "buttons": [{"name": "move", "dance": 3, "wanted": true, "x": .., "y": .., "w": .., "h": ..,
//                              "hit": true}, ...]}
#include <string>
#include <string_view>

// Answers "state" as above; anything else gets {"error": "..."}.
[[nodiscard]] std::string AnswerScreenProbe(std::string_view question);

// The finale's coin fountains are open (the show's mini game runs): the frames the benchmarks time apart.
[[nodiscard]] bool FountainsOpen();
