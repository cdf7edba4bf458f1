/*
 * Works out the language once and keeps it in static state for later calls. The first read tries
 * the stored name, then the device's name, and ends at Unknown when neither is in the list.
 * Setting a language updates store and cache together, while forgetting only clears the loaded
 * flag, so the next read goes back to the store.
 */
#include "game/localization/LanguageSettings.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PreferenceStore.h"

GameLanguage LanguageSettings::m_Language = GameLanguage::English;
bool LanguageSettings::m_LanguageLoaded = false;

GameLanguage LanguageSettings::Language() {
    if (m_LanguageLoaded) return m_Language;
    m_Language = GameLanguage::English;
    if (engine::Prefs().HasKey(SAVEKEY)) {
        const std::string stored = engine::Prefs().GetString(SAVEKEY);
        if (const auto parsed = ParseGameLanguage(stored)) {
            m_Language = *parsed;
        } else {
            // A stored name we do not know (an older or damaged store): the device decides.
            m_Language = GetDeviceLanguage();
            engine::Log::Error(
                "LanguageSettings->Language: stored language [{}] is NOT a language, using the device "
                "language [{}]",
                stored, GameLanguageName(m_Language));
        }
    } else {
        m_Language = GetDeviceLanguage();
    }
    m_LanguageLoaded = true;
    return m_Language;
}

GameLanguage LanguageSettings::GetDeviceLanguage() {
    return ParseGameLanguage(engine::Platform::DeviceLanguage()).value_or(GameLanguage::Unknown);
}

void LanguageSettings::SetLanguage(GameLanguage language) {
    // Saved as a name rather than a number, so reordering the enumeration does not change a stored
    // choice.
    engine::Prefs().SetString(SAVEKEY, GameLanguageName(language));
    engine::Prefs().Save();
    m_Language = language;
    m_LanguageLoaded = true;
}

void LanguageSettings::Forget() {
    m_LanguageLoaded = false;
}
