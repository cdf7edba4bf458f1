/*
 * Turns a language table into a key-to-text dictionary and answers lookups from it. Creation loads
 * the current language's table once, and each lookup asks LanguageSettings again for the language.
 * If the language changes without its table being loaded, lookups return the key itself. Tokens
 * and line breaks are expanded at every lookup, so the stored entries stay as written.
 */
#include "game/localization/LocalizationMgr.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/resources/TextAsset.h"
#include "game/localization/LanguageSettings.h"
#include "game/localization/LocalizationUtils.h"

#include <regex>
#include <vector>

namespace {

constexpr std::string_view kSeparator = " = ";

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // replaced again and cannot loop forever.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

void LocalizationMgr::OnSingletonCreated() {
    m_localizationMap = std::make_unique<std::map<GameLanguage, std::map<std::string, std::string>>>();
    LoadCurrentLanguage();
}

void LocalizationMgr::LoadCurrentLanguage() {
    // The entry is created even if loading fails. Lookups then find an empty table and return keys
    // without a warning for each.
    const GameLanguage lang = LanguageSettings::Language();
    (*m_localizationMap)[lang];
    const auto table = engine::Resources::Load<engine::TextAsset>(GameLanguageName(lang));
    if (!table) return;  // no table for this language: every text shows its key
    LoadTable(lang, table->text);
}

void LocalizationMgr::LoadTable(GameLanguage language, std::string_view content) {
    if (!m_localizationMap)
        m_localizationMap = std::make_unique<std::map<GameLanguage, std::map<std::string, std::string>>>();
    auto& entries = (*m_localizationMap)[language];
    size_t lineNumber = 0;
    size_t start = 0;
    // With `<=`, content ending in a line feed gives one last empty line, which is skipped. A last
    // line without one sets start to size + 1, ending the loop.
    while (start <= content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        ++lineNumber;
        // A carriage return before the line feed stays part of the text.
        const std::string_view line = content.substr(start, end - start);
        start = end + 1;
        // A blank line of a table saved with CR LF line ends is its carriage return alone: blank all the same.
        if (line.empty() || line == "\r") continue;
        // The first separator splits the line, so "a = b = c" gives key "a" and text "b = c".
        const size_t separator = line.find(kSeparator);
        if (separator == std::string_view::npos) {
            engine::Log::Error("{}:{}: no \" = \" between key and text; line skipped", GameLanguageName(language),
                               lineNumber);
            continue;
        }
        std::string key(line.substr(0, separator));
        std::string text(line.substr(separator + kSeparator.size()));
        const auto [at, added] = entries.try_emplace(key, text);
        if (!added) engine::Log::Error("Same value : {} _ {}", key, text);
    }
}

std::string LocalizationMgr::GetLocalization(const std::string& key) const {
    const GameLanguage lang = LanguageSettings::Language();
    if (!m_localizationMap) return key;
    const auto table = m_localizationMap->find(lang);
    if (table == m_localizationMap->end()) return key;
    const auto entry = table->second.find(key);
    if (entry == table->second.end()) {
        // The set's insert succeeds once per language and key, so a text looked up every frame
        // warns only once.
        if (!table->second.empty() && m_reportedMissing.emplace(lang, key).second)
            engine::Log::Warning("{}.txt: no text for the key '{}'; the key is shown", GameLanguageName(lang), key);
        return key;
    }
    // Scripts go first, so a backslash and n in a script's result also become a line break.
    std::string text = ExpandScripts(entry->second);
    ReplaceAll(text, "\\n", "\n");
    return text;
}

std::string LocalizationMgr::ExpandScripts(std::string text) {
    static const std::regex token(REGEX_FUNCTION);
    // Every token is found in the text as written, before any replacement.
    std::vector<std::string> matches;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), token); it != std::sregex_iterator(); ++it)
        matches.push_back(it->str());
    for (const std::string& match : matches) {
        // "{script=" is 8 characters, "}" the last.
        const std::string name = match.substr(8, match.size() - 9);
        // An unregistered name leaves its token visible. A token written twice is replaced in both
        // places on the first pass; the second still calls the function but finds nothing to
        // replace.
        if (const auto result = LocalizationUtils::Call(name)) ReplaceAll(text, match, *result);
    }
    return text;
}
