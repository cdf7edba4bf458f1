#pragma once
// Checks a built assets folder against the limits the game's code relies on: the design tables' shapes and
// numbers, the art every move and item needs, the language tables' keys, and every resource path the code and
// the screens name. Each fault is one line "file:row: message" (row 0 when the fault is the whole file).
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

struct LintFault {
    std::string file;  // under the assets root
    int row = 0;       // 1-based line of the file; 0 for the file as a whole
    std::string message;
    bool stopsTheGame = false;  // the game cannot be played with it (a required screen, font or table is broken)
};

[[nodiscard]] std::vector<LintFault> LintContent(const std::filesystem::path& assets);

// The start-up check of the game scene: true when none of the faults above stops the game; else one error line
// naming the first such fault (and how many more there are), and false.
[[nodiscard]] bool ContentIsPlayable(const std::filesystem::path& assets);

// Prints every fault and a summary; 0 when there is none, else 1.
int RunLint(const std::filesystem::path& assets, std::ostream& out);
