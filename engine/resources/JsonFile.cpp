/*
 * Reads a whole file into memory and parses it, turning an open failure or a parser exception into
 * one logged line and nullopt through Fail.
 */
#include "engine/resources/JsonFile.h"

#include "engine/core/Log.h"

#include <fstream>
#include <sstream>

namespace engine {

namespace {

std::nullopt_t Fail(std::string line, std::string* error) {
    // Copied before the log call below moves the line away.
    if (error) *error = line;
    Log::Write(LogLevel::Error, std::move(line));
    return std::nullopt;
}

}  // namespace

std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, const std::string& label,
                                           std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(label + ": cannot be read", error);
    std::ostringstream text;
    text << in.rdbuf();
    try {
        // An empty file gets here as empty text, which the parser rejects, so it ends in the catch
        // below.
        return nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::exception& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the bracketed id.
        if (const auto close = what.find("] "); what.starts_with("[json.") && close != std::string::npos)
            what = what.substr(close + 2);
        return Fail(fmt::format("{}: not valid JSON: {}", label, what), error);
    }
}

}  // namespace engine
