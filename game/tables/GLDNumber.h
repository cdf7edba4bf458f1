#pragma once
// Whole-number fields of the design tables: decimal digits with an optional sign, white space allowed around them.
#include <optional>
#include <string_view>

// The number in `pText`, or nothing when it is not a decimal integer that fits an int.
[[nodiscard]] std::optional<int> ParseGLDInt(std::string_view pText);

// `pText` without white space at either end.
[[nodiscard]] std::string_view TrimGLDSpace(std::string_view pText);
