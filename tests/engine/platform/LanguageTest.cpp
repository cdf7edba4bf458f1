/*
 * Checks the table-driven mapping from POSIX-style locale strings to language names, then the list
 * of names itself. The language code decides the answer and encoding or modifier suffixes do not
 * change it, while Chinese also depends on territory or script.
 */
#include "engine/platform/Language.h"

#include <gtest/gtest.h>

namespace {

struct LocaleCase {
    const char* locale;
    const char* language;
};

TEST(LanguageFromLocale, MapsLocalesToLanguageNames) {
    const LocaleCase cases[] = {
        {"en_US.UTF-8", "English"},
        {"en_GB", "English"},
        {"fr_FR.UTF-8", "French"},
        {"de_AT.ISO-8859-1", "German"},
        {"pt_BR.UTF-8", "Portuguese"},
        {"nb_NO.UTF-8", "Norwegian"},
        {"nn_NO", "Norwegian"},
        {"sr_RS@latin", "SerboCroatian"},
        {"hr_HR.UTF-8", "SerboCroatian"},
        {"he_IL.UTF-8", "Hebrew"},
        {"iw_IL", "Hebrew"},
        {"id_ID", "Indonesian"},
        {"eu_ES.UTF-8", "Basque"},
        {"el_GR", "Greek"},
        {"ja_JP.eucJP", "Japanese"},
        {"uk_UA.UTF-8", "Ukrainian"},
        {"vi", "Vietnamese"},
        {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_SG", "ChineseSimplified"},
        {"zh_TW.UTF-8", "ChineseTraditional"},
        {"zh_HK", "ChineseTraditional"},
        {"zh-Hant-TW", "ChineseTraditional"},
        {"zh-Hans", "ChineseSimplified"},
        {"zh", "Chinese"},
        {"EN_us", "English"},
        {"C", "English"},
        {"C.UTF-8", "English"},
        {"POSIX", "English"},
        {"", "English"},
        {"eo", "Unknown"},
        {"fil_PH.UTF-8", "Unknown"},
        {"garbage!", "Unknown"},
    };
    // A failed EXPECT_EQ does not end the loop, so one run reports every wrong row.
    for (const auto& c : cases) EXPECT_EQ(engine::LanguageFromLocale(c.locale), c.language) << "locale " << c.locale;
}

// Checks membership only, not which name comes back; Unknown is itself in the list, so an
// unrecognised code still passes.
TEST(LanguageFromLocale, EveryAnswerIsALanguageName) {
    for (const char* locale : {"en_US", "zh_MO", "sh_YU", "xx", "ca_ES@valencia", "tr_TR", "th_TH"})
        EXPECT_TRUE(engine::IsLanguageName(engine::LanguageFromLocale(locale))) << locale;
}

TEST(LanguageNames, FollowTheGameOrderAndMatchExactly) {
    // These positions are fixed: inserting or reordering names shifts the indices and fails here.
    EXPECT_EQ(engine::kLanguageNames[10], "English");
    EXPECT_EQ(engine::kLanguageNames[40], "ChineseSimplified");
    EXPECT_EQ(engine::kLanguageNames[42], "Unknown");
    EXPECT_TRUE(engine::IsLanguageName("SerboCroatian"));
    // Matching is exact, so different case or a trailing space is refused.
    EXPECT_FALSE(engine::IsLanguageName("english"));
    EXPECT_FALSE(engine::IsLanguageName("English "));
    EXPECT_FALSE(engine::IsLanguageName(""));
}

}  // namespace
