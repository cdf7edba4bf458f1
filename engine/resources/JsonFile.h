#pragma once
// Reading our JSON content files (scenes, templates, settings assets) with one clear line on a syntax error.
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// How deep arrays and objects may nest in one of our files. Ours stay under twenty; a deeper file is refused
// before it is parsed, so nothing that walks a document (readers, messages, the linter) recurses without bound.
inline constexpr int kMaxJsonDepth = 256;

// The parsed file, or nullopt after one error line "<label>: ..." (missing, unreadable, not JSON or nested too
// deep), which is also put in `error` when given.
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, const std::string& label,
                                           std::string* error = nullptr);

// The same for text already in memory.
std::optional<nlohmann::json> ParseJsonText(std::string_view text, const std::string& label,
                                            std::string* error = nullptr);

// The deepest nesting of arrays and objects in `text` (strings skipped), stopping once it passes `limit`.
[[nodiscard]] int JsonNestingDepth(std::string_view text, int limit = kMaxJsonDepth);

// How an error line quotes a value it refuses: scalars as written (long strings cut), arrays and objects one level
// deep with their members elided ("[1,2,[...]]", "{\"a\":1,\"b\":{...}}"), never more than about 80
// characters, and never a recursive walk of the value.
[[nodiscard]] std::string JsonExcerpt(const nlohmann::json& value);

}  // namespace engine
