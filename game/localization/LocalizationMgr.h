#pragma once
// Keyed texts of the current language, loaded once from the language's table (a text resource named after the
// language: "English", "French", ...). One entry a line, "key = text"; "\n" in a text is a line break.
#include "core/Singleton.h"
#include "engine/core/Event.h"
#include "game/localization/GameLanguage.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

class LocalizationMgr : public core::GeneralDefaultSingleton<LocalizationMgr>, public core::ISingletonCreateHandler {
public:
    static constexpr const char* REGEX_FUNCTION = "\\{script=(.+?)\\}";

    // Localized components refresh on it; nothing in the game raises it yet.
    engine::Event<> OnUpdateLocalization;

    void OnSingletonCreated() override;

    // The text for `key` in the current language with its tokens and line breaks expanded; the key itself
    // when there is none.
    [[nodiscard]] std::string GetLocalization(const std::string& key) const;

    // Parses a table's content into the dictionary of `language` (the first text of a key stays).
    void LoadTable(GameLanguage language, std::string_view content);

private:
    void LoadCurrentLanguage();
    [[nodiscard]] static std::string ExpandScripts(std::string text);

    std::unique_ptr<std::map<GameLanguage, std::map<std::string, std::string>>> m_localizationMap;
    // Keys a loaded table lacks that were already reported (a table cut short shows keys, and says so once each).
    mutable std::set<std::pair<GameLanguage, std::string>> m_reportedMissing;
};
