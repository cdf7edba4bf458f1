#pragma once
// The engine's language names and the mapping from a POSIX locale to one of them.
#include <array>
#include <string>
#include <string_view>

namespace engine {

// Every language name the engine reports, in the game's enumeration order ("Unknown" last).
inline constexpr std::array<std::string_view, 43> kLanguageNames = {
    "Afrikaans",  "Arabic",   "Basque",  "Belarusian",    "Bulgarian",  "Catalan",           "Chinese",
    "Czech",      "Danish",   "Dutch",   "English",       "Estonian",   "Faroese",           "Finnish",
    "French",     "German",   "Greek",   "Hebrew",        "Hungarian",  "Icelandic",         "Indonesian",
    "Italian",    "Japanese", "Korean",  "Latvian",       "Lithuanian", "Norwegian",         "Polish",
    "Portuguese", "Romanian", "Russian", "SerboCroatian", "Slovak",     "Slovenian",         "Spanish",
    "Swedish",    "Thai",     "Turkish", "Ukrainian",     "Vietnamese", "ChineseSimplified", "ChineseTraditional",
    "Unknown"};

// Exact, case-sensitive match against kLanguageNames.
[[nodiscard]] bool IsLanguageName(std::string_view name);

// Maps a locale such as "pt_BR.UTF-8", "sr_RS@latin" or "zh-TW" to a language name.
// The "C" and "POSIX" locales and an empty one speak English; a language code we do not know
// gives "Unknown". Chinese follows the region: mainland and Singapore read as "ChineseSimplified",
// Taiwan, Hong Kong and Macau as "ChineseTraditional", no region as "Chinese".
[[nodiscard]] std::string LanguageFromLocale(std::string_view locale);

}  // namespace engine
