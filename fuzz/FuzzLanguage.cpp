// The language tables: the bytes as the English table, loaded the way the game loads it, and every key of it
// (with its tokens) looked up.
#include "engine/platform/Platform.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "fuzz/FuzzSupport.h"
#include "game/localization/LanguageSettings.h"
#include "game/localization/LocalizationMgr.h"
#include "game/localization/LocalizationUtils.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        engine::OpenPrefs(fuzz::Scratch() / "prefs");
        (void)engine::Platform::SetLanguageOverride("English");
        LanguageSettings::Forget();
        LocalizationUtils::Register("Stars", [] { return std::string("***"); });
        return true;
    }();
    (void)ready;

    (void)fuzz::WriteInput(data, size, "English.txt");
    engine::Resources::SetRoot(fuzz::Scratch());  // also forgets the previous input's table
    LocalizationMgr::ReleaseInstance();
    LocalizationMgr& texts = *LocalizationMgr::Instance();

    // The text before each "=" of the first lines as a key, and each line whole.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (int line = 0; line < 64 && start < text.size(); ++line) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view whole = text.substr(start, end - start);
        const std::size_t equals = whole.find('=');
        std::string key(whole.substr(0, equals == std::string_view::npos ? whole.size() : equals));
        while (!key.empty() && (key.back() == ' ' || key.back() == '\r')) key.pop_back();
        (void)texts.GetLocalization(key);
        (void)texts.GetLocalization(std::string(whole));
        start = end + 1;
    }
    // Loading the same bytes again as another language keeps the first texts.
    texts.LoadTable(GameLanguage::French, text);
    return 0;
}
