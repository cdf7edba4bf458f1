/*
 * Converts a language value to its name and back by using the value as an index into the engine's
 * name list.
 */
#include "game/localization/GameLanguage.h"

#include "engine/platform/Language.h"

#include <cstddef>

// The engine lists its language names in this enumeration's order.
static_assert(engine::kLanguageNames.size() == static_cast<size_t>(GameLanguage::Unknown) + 1);

std::string GameLanguageName(GameLanguage language) {
    const auto index = static_cast<size_t>(language);
    // A value cast from outside the enumeration gets the text "Unknown" instead of reading past
    // the list.
    return index < engine::kLanguageNames.size() ? std::string(engine::kLanguageNames[index]) : "Unknown";
}

std::optional<GameLanguage> ParseGameLanguage(std::string_view name) {
    for (size_t i = 0; i < engine::kLanguageNames.size(); ++i)
        if (engine::kLanguageNames[i] == name) return static_cast<GameLanguage>(i);
    return std::nullopt;
}
