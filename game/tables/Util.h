#pragma once
// The game's string helpers; for now only the threshold reader of the design tables.
#include <optional>
#include <string_view>

class Util {
public:
    // A threshold field such as "5+" reads 5: every "+" goes, then the rest is read as a whole number.
    // Nothing when the text is not a number; the caller decides what that means for its table.
    [[nodiscard]] static std::optional<int> ParseToMinInt2(std::string_view pText);
};
