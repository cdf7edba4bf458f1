#pragma once
// Which language the game speaks: the player's stored choice, else the device's language.
#include "game/localization/GameLanguage.h"

#include <string>

class LanguageSettings {
public:
    static constexpr const char* SAVEKEY = "MelloLanguageSetting_SAVEKEY";

    // Loads the language on first read.
    [[nodiscard]] static GameLanguage Language();
    [[nodiscard]] static GameLanguage GetDeviceLanguage();
    // Stores the choice and makes it current; the loaded table stays as it is.
    static void SetLanguage(GameLanguage language);

    // Reads the stored choice again on the next Language() (a test's or a new store's fresh start).
    static void Forget();

private:
    static GameLanguage m_Language;
    static bool m_LanguageLoaded;
};
