/*
 * Turns a locale string into one of the engine's language names and checks names against that
 * list. LanguageFromLocale cuts off the codeset and modifier, splits language from region,
 * lowercases both and looks the language up in a table; Chinese is decided by region instead. The
 * functions keep no state, and the names in the table must also stand in kLanguageNames, since
 * nothing here checks that they agree.
 */
#include "engine/platform/Language.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace engine {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for bytes outside ASCII.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// ISO 639 codes (two letters, plus the old and three-letter codes a locale may still carry).
constexpr std::pair<std::string_view, std::string_view> kCodes[] = {
    {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},        {"be", "Belarusian"},
    {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"cs", "Czech"},         {"da", "Danish"},
    {"nl", "Dutch"},         {"en", "English"},       {"et", "Estonian"},      {"fo", "Faroese"},
    {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},        {"el", "Greek"},
    {"he", "Hebrew"},        {"iw", "Hebrew"},        {"hu", "Hungarian"},     {"is", "Icelandic"},
    {"id", "Indonesian"},    {"in", "Indonesian"},    {"it", "Italian"},       {"ja", "Japanese"},
    {"ko", "Korean"},        {"lv", "Latvian"},       {"lt", "Lithuanian"},    {"nb", "Norwegian"},
    {"nn", "Norwegian"},     {"no", "Norwegian"},     {"pl", "Polish"},        {"pt", "Portuguese"},
    {"ro", "Romanian"},      {"ru", "Russian"},       {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"},
    {"bs", "SerboCroatian"}, {"sh", "SerboCroatian"}, {"sk", "Slovak"},        {"sl", "Slovenian"},
    {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},          {"tr", "Turkish"},
    {"uk", "Ukrainian"},     {"vi", "Vietnamese"},
};

// Expects a lowercased region or script. Anything not listed, including an empty one, gives plain
// "Chinese".
std::string ChineseFor(const std::string& region) {
    if (region == "cn" || region == "sg" || region == "hans") return "ChineseSimplified";
    if (region == "tw" || region == "hk" || region == "mo" || region == "hant") return "ChineseTraditional";
    return "Chinese";
}

}  // namespace

bool IsLanguageName(std::string_view name) {
    return std::find(kLanguageNames.begin(), kLanguageNames.end(), name) != kLanguageNames.end();
}

std::string LanguageFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]; BCP 47 tags use '-' between the parts.
    const std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    // Compared before lowercasing and after the cut, so "C.UTF-8" gives "English" while a
    // lowercase "c" goes on to the table and ends as "Unknown".
    if (base.empty() || base == "C" || base == "POSIX") return "English";

    const size_t split = base.find_first_of("_-");
    // Without a separator split is npos and the whole base is the language. "pt_BR.UTF-8" arrives
    // here as "pt_BR" and gives "pt" and "br".
    const std::string language = Lower(base.substr(0, split));
    std::string region;
    if (split != std::string_view::npos) {
        const std::string_view rest = base.substr(split + 1);
        // The next part is a region ("TW") or, in "zh-Hant-TW", a script, which says more.
        region = Lower(rest.substr(0, rest.find_first_of("_-")));
    }

    // Has to come before the lookup, because the table has no entry for "zh".
    if (language == "zh") return ChineseFor(region);
    for (const auto& [code, name] : kCodes)
        if (code == language) return std::string(name);
    return "Unknown";
}

}  // namespace engine
