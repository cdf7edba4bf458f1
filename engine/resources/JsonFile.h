#pragma once
// Reading our JSON content files (scenes, templates, settings assets) with one clear line on a syntax error.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The parsed file, or nullopt after one error line "<label>: ..." (missing, unreadable or not JSON), which is
// also put in `error` when given.
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, const std::string& label,
                                           std::string* error = nullptr);

}  // namespace engine
