/*
 * Loads JSON from a file or from text, and shortens JSON values for use in error messages.
 * ReadJsonFile checks the size limit, reads the whole file and hands the text to ParseJsonText,
 * which checks nesting before it parses. Each failure on that path goes through Fail, so the
 * caller gets nullopt, one logged error line and, if asked for, the same line as a string.
 */
#include "engine/resources/JsonFile.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace engine {

namespace {

// Returns nullopt_t so that a caller can log and return in one statement. `error` may be null; it
// is copied before the line is moved into the log.
std::nullopt_t Fail(std::string line, std::string* error) {
    if (error) *error = line;
    Log::Write(LogLevel::Error, std::move(line));
    return std::nullopt;
}

constexpr size_t kExcerptMax = 80;

std::string ScalarExcerpt(const nlohmann::json& value) {
    std::string text = value.dump();
    if (text.size() > kExcerptMax) {
        text.resize(kExcerptMax - 3);
        text += "...";
    }
    return text;
}

// A member of a container: scalars in full, containers as a placeholder.
std::string MemberExcerpt(const nlohmann::json& value) {
    if (value.is_array()) return value.empty() ? "[]" : "[...]";
    if (value.is_object()) return value.empty() ? "{}" : "{...}";
    return ScalarExcerpt(value);
}

}  // namespace

// Counts open brackets without parsing, skipping those inside strings: [{"a":"]"}] gives 2.
// Unbalanced text is not detected here; that is left to the parser.
int JsonNestingDepth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // Stops at the first bracket past the limit, so the result is then limit + 1 and not
            // the true depth.
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

std::optional<nlohmann::json> ParseJsonText(std::string_view text, const std::string& label, std::string* error) {
    if (JsonNestingDepth(text) > kMaxJsonDepth)
        return Fail(fmt::format("{}: nested deeper than {} levels; refused", label, kMaxJsonDepth), error);
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the bracketed id.
        if (const auto close = what.find("] "); what.starts_with("[json.") && close != std::string::npos)
            what = what.substr(close + 2);
        return Fail(fmt::format("{}: not valid JSON: {}", label, what), error);
    }
}

std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, const std::string& label,
                                           std::string* error) {
    // Checked first, so an oversized file is never read into memory.
    if (auto over = Resources::SizeLimitFault(file)) return Fail(std::move(*over), error);
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(label + ": cannot be read", error);
    std::ostringstream text;
    text << in.rdbuf();
    return ParseJsonText(text.str(), label, error);
}

// Shows one level only: {"target":{"ref":"a"},"arg":3} becomes {"target":{...},"arg":3}. The
// closing bracket is added even after a cut, so the result can run a few characters past
// kExcerptMax.
std::string JsonExcerpt(const nlohmann::json& value) {
    if (!value.is_array() && !value.is_object()) return ScalarExcerpt(value);
    const bool isObject = value.is_object();
    std::string text(1, isObject ? '{' : '[');
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        // Dumping the key as a JSON string adds its quotes and escapes.
        std::string member = isObject ? nlohmann::json(it.key()).dump() + ":" : std::string();
        member += MemberExcerpt(*it);
        if (!first) text += ",";
        // Members are added whole or not at all; an array holding one 100-character string comes
        // out as [...].
        if (text.size() + member.size() > kExcerptMax) {
            text += "...";
            break;
        }
        text += member;
        first = false;
    }
    text += isObject ? '}' : ']';
    return text;
}

}  // namespace engine
