/*
 * Exercises the process-wide Platform state: storage folders, device language, screen and safe
 * area, build flags and quit handlers. Since that state is static, the fixture resets it before
 * and after each test, and gives each test a temporary folder and a guard that restores the
 * environment. Most tests set an override or a variable, read the resulting value back, and count
 * log messages where input is refused or adjusted. The text parsers need none of this state and
 * are tested without the fixture.
 */
#include "engine/platform/Platform.h"

#include "engine/core/Log.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::Platform;

namespace {

// Sets or clears environment variables for one test and puts the old values back.
class EnvGuard {
public:
    // A null value removes the variable, while an empty string leaves it set but empty; the tests
    // rely on the difference.
    void Set(const char* name, const char* value) {
        // The old value has to be read before it is overwritten, or the destructor would restore
        // the test's own value.
        Remember(name);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard() {
        // Undone newest first, because a name set several times has several entries and only the
        // first holds the value from before the test. Setting HOME for five rows saves five
        // entries, and the original is written back last.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    void Remember(const char* name) {
        const char* old = std::getenv(name);
        // The value is copied because the pointer from getenv may stop being valid after a later
        // setenv or unsetenv. An empty optional records that the variable was not set.
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// The environment is restored after TearDown, when the m_env member is destroyed, so the final
// Reset still runs with the test's variables in place.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Reset();
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/encore-platform-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
    }
    void TearDown() override {
        Platform::Reset();
        fs::remove_all(m_root);
    }
    fs::path m_root;
    EnvGuard m_env;
};

// In the xdg fields null means unset and an empty string means set to nothing; both lead to the
// folders under home.
struct PathCase {
    const char* name;
    const char* xdgData;  // relative to the temp root when it starts with '/', as given otherwise
    const char* xdgCache;
    const char* dataDir;  // --data-dir, relative to the temp root; none when null
    const char* data;     // expected, relative to the temp root
    const char* cache;
};

TEST_F(PlatformTest, AppFoldersFollowXdgRulesAndTheDataDirOverride) {
    const PathCase cases[] = {
        {"defaults under home", nullptr, nullptr, nullptr, "home/.local/share/encore", "home/.cache/encore"},
        {"xdg folders", "/xdg/data", "/xdg/cache", nullptr, "xdg/data/encore", "xdg/cache/encore"},
        {"empty xdg falls back", "", "", nullptr, "home/.local/share/encore", "home/.cache/encore"},
        {"relative xdg is ignored", "rel/data", "rel/cache", nullptr, "home/.local/share/encore", "home/.cache/encore"},
        {"data dir wins over xdg", "/xdg/data", "/xdg/cache", "custom", "custom", "custom/cache"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops any data folder override left by an earlier row, which would otherwise win over
        // the variables set below.
        Platform::Reset();
        const auto rooted = [&](const char* value) -> std::string {
            if (!value) return {};
            // Joined as strings because the path operator / discards its left side when the right
            // side is absolute: m_root / "/xdg/data" would be just "/xdg/data".
            return value[0] == '/' ? (m_root.string() + value) : std::string(value);
        };
        m_env.Set("HOME", (m_root / "home").c_str());
        // The temporary string from rooted lives until the end of this full expression, so its
        // c_str() stays valid throughout the Set call.
        m_env.Set("XDG_DATA_HOME", c.xdgData ? rooted(c.xdgData).c_str() : nullptr);
        m_env.Set("XDG_CACHE_HOME", c.xdgCache ? rooted(c.xdgCache).c_str() : nullptr);
        // An overridden folder is used as it is, with no encore folder added, and the cache moves
        // inside it: custom and custom/cache.
        if (c.dataDir) Platform::SetDataDirOverride(m_root / c.dataDir);

        const fs::path data = Platform::PersistentDataPath();
        const fs::path cache = Platform::CachePath();
        EXPECT_EQ(data, m_root / c.data);
        EXPECT_EQ(cache, m_root / c.cache);
        EXPECT_TRUE(fs::is_directory(data)) << "the data folder is created on demand";
        EXPECT_TRUE(fs::is_directory(cache)) << "the cache folder is created on demand";
    }
}

TEST_F(PlatformTest, RelativeDataDirIsFixedAtTheCurrentFolder) {
    const fs::path before = fs::current_path();
    fs::current_path(m_root);
    Platform::SetDataDirOverride("saves/../data");
    // The working folder belongs to the whole process, so it is put back. Doing so before the
    // paths are read also shows that the override was resolved when it was set and not when it was
    // used.
    fs::current_path(before);
    // Path comparison is by text, so "saves/.." must have been folded away for this to match; no
    // saves folder exists here.
    EXPECT_EQ(Platform::PersistentDataPath(), m_root / "data");
    EXPECT_EQ(Platform::CachePath(), m_root / "data" / "cache");

    Platform::SetDataDirOverride({});
    m_env.Set("XDG_DATA_HOME", (m_root / "xdg").c_str());
    EXPECT_EQ(Platform::PersistentDataPath(), m_root / "xdg" / "encore") << "an empty override is no override";
}

TEST_F(PlatformTest, UncreatableDataFolderIsAnErrorNotACrash) {
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // folder is asked for.
    std::ofstream(m_root / "blocker") << "a file where the folder should be";
    Platform::SetDataDirOverride(m_root / "blocker");
    engine::LogCapture capture;
    // The path comes back even though no folder could be made, so callers cannot take a returned
    // path as proof that it exists. The failure shows only as one logged error that names the
    // path.
    EXPECT_EQ(Platform::PersistentDataPath(), m_root / "blocker");
    EXPECT_EQ(capture.CountContaining((m_root / "blocker").string()), 1);
    EXPECT_EQ(capture.Texts(engine::LogLevel::Error).size(), 1u);
}

TEST_F(PlatformTest, DeviceLanguageReadsLcAllThenLcMessagesThenLang) {
    struct EnvCase {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };
    // The first variable that is set and not empty decides alone. In the last row xx_XX gives
    // Unknown and does not fall through to LANG, which would have given English.
    const EnvCase cases[] = {
        {"fr_FR.UTF-8", "de_DE.UTF-8", "es_ES.UTF-8", "French"},
        {nullptr, "de_DE.UTF-8", "es_ES.UTF-8", "German"},
        {"", "", "es_ES.UTF-8", "Spanish"},
        {nullptr, nullptr, "zh_TW.UTF-8", "ChineseTraditional"},
        {nullptr, nullptr, nullptr, "English"},
        {"xx_XX", nullptr, "en_US", "Unknown"},
    };
    for (const auto& c : cases) {
        // All three are written for each row, nulls included, so nothing carries over from the row
        // before.
        m_env.Set("LC_ALL", c.lcAll);
        m_env.Set("LC_MESSAGES", c.lcMessages);
        m_env.Set("LANG", c.lang);
        EXPECT_EQ(Platform::DeviceLanguage(), c.expected) << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)");
    }
}

TEST_F(PlatformTest, LanguageOverrideAcceptsOnlyLanguageNames) {
    m_env.Set("LC_ALL", "de_DE.UTF-8");
    EXPECT_TRUE(Platform::SetLanguageOverride("Japanese"));
    EXPECT_EQ(Platform::DeviceLanguage(), "Japanese");

    engine::LogCapture capture;
    EXPECT_FALSE(Platform::SetLanguageOverride("Klingon"));
    EXPECT_EQ(Platform::DeviceLanguage(), "Japanese") << "a refused name leaves the override as it was";
    EXPECT_EQ(capture.CountContaining("Klingon"), 1);

    // An empty name clears the override and counts as success, although it is not a language name;
    // the language then comes from LC_ALL again.
    EXPECT_TRUE(Platform::SetLanguageOverride(""));
    EXPECT_EQ(Platform::DeviceLanguage(), "German");
}

TEST_F(PlatformTest, SafeAreaIsTheWholeScreenUntilSet) {
    EXPECT_EQ(Platform::GetScreenSize(), (engine::ScreenSize{540, 960}));
    EXPECT_EQ(Platform::SafeArea(), (engine::ScreenRect{0, 0, 540, 960}));

    Platform::SetScreenSize(1125, 2436);
    EXPECT_EQ(Platform::SafeArea(), (engine::ScreenRect{0, 0, 1125, 2436})) << "the default follows the screen";

    // The fields are x, y, width and height, so the upper edge is 102 + 2202 = 2304.
    const engine::ScreenRect notch{0, 102, 1125, 2202};
    Platform::SetSafeArea(notch);
    EXPECT_EQ(Platform::SafeArea(), notch);
    EXPECT_FLOAT_EQ(Platform::SafeArea().yMax(), 2304.0f);
    // The turned screen is 1125 high, leaving 1125 - 102 = 1023 above the lower edge, while the
    // width still fits. The stored area is not cut down, which is why turning back gives the full
    // notch area again.
    Platform::SetScreenSize(2436, 1125);
    EXPECT_EQ(Platform::SafeArea(), (engine::ScreenRect{0, 102, 1125, 1023})) << "read clipped to the turned screen";
    Platform::SetScreenSize(1125, 2436);
    EXPECT_EQ(Platform::SafeArea(), notch) << "a set safe area is kept across screen size changes";

    Platform::ClearSafeArea();
    Platform::SetScreenSize(2436, 1125);
    EXPECT_EQ(Platform::SafeArea(), (engine::ScreenRect{0, 0, 2436, 1125}));
}

// The HUD's anchors are the safe area's shares of the screen: an area reaching past the screen would push it off.
TEST_F(PlatformTest, SafeAreaIsClippedToTheScreen) {
    // An area partly off the screen is cut to fit with a warning; one with nothing left gives the
    // whole screen and an error. For {-20, -10, 100, 100} the far edges are at 80 and 90, so what
    // remains is 80 by 90 from the origin. An area that only touches an edge, such as y = 960, has
    // nothing left.
    struct Case {
        engine::ScreenRect area;
        engine::ScreenRect expected;
        int warnings;
        int errors;
    };
    const engine::ScreenRect whole{0, 0, 540, 960};
    const Case cases[] = {
        {{0, 40, 540, 880}, {0, 40, 540, 880}, 0, 0},      // fits
        {{0, 0, 540, 960}, whole, 0, 0},                   // the whole screen, edge to edge
        {{0, 102, 1125, 2202}, {0, 102, 540, 858}, 1, 0},  // a bigger phone's numbers on this screen
        {{500, 900, 100, 100}, {500, 900, 40, 60}, 1, 0},  // over the top right corner
        {{-20, -10, 100, 100}, {0, 0, 80, 90}, 1, 0},      // over the bottom left corner
        {{0, 0, 0, 960}, whole, 0, 1},                     // zero width
        {{10, 10, 300, -5}, whole, 0, 1},                  // negative height
        {{600, 0, 100, 100}, whole, 0, 1},                 // wholly beside the screen
        {{0, 960, 540, 10}, whole, 0, 1},                  // just above it
    };
    for (const Case& c : cases) {
        Platform::SetSafeArea({0, 40, 540, 880});  // an earlier area that an empty one must not leave behind
        // A new capture for each row keeps the counts separate. It is still live when the area is
        // read back, so a message logged by the read would count too.
        engine::LogCapture capture;
        Platform::SetSafeArea(c.area);
        const engine::ScreenRect safe = Platform::SafeArea();
        const std::string label = fmt::format("{},{},{},{}", c.area.x, c.area.y, c.area.width, c.area.height);
        EXPECT_EQ(safe, c.expected) << label;
        EXPECT_GE(safe.x, 0.0f) << label;
        EXPECT_GE(safe.y, 0.0f) << label;
        EXPECT_LE(safe.xMax(), 540.0f) << label;
        EXPECT_LE(safe.yMax(), 960.0f) << label;
        EXPECT_EQ(capture.Texts(engine::LogLevel::Warning).size(), static_cast<size_t>(c.warnings)) << label;
        EXPECT_EQ(capture.Texts(engine::LogLevel::Error).size(), static_cast<size_t>(c.errors)) << label;
    }
}

TEST_F(PlatformTest, ASafeAreaThatStopsFittingIsToldOnce) {
    Platform::SetScreenSize(1125, 2436);
    Platform::SetSafeArea({0, 102, 1125, 2202});
    engine::LogCapture capture;
    // The area fitted until now, its top at 2304 under 2436. This size cuts it to 1000 by 1898 and
    // warns; the next cuts it further, to 990 by 1888, without a second warning.
    Platform::SetScreenSize(1000, 2000);  // a smaller window
    Platform::SetScreenSize(990, 1990);   // dragged a little further
    EXPECT_EQ(capture.Texts(engine::LogLevel::Warning).size(), 1u);
    EXPECT_EQ(Platform::SafeArea(), (engine::ScreenRect{0, 102, 990, 1888}));

    Platform::SetScreenSize(1125, 2436);
    // The area starts at y = 102, above a screen 100 high, so the result falls back to the whole
    // screen and is logged as an error, not a warning.
    Platform::SetScreenSize(1125, 100);  // nothing of it left on the screen
    EXPECT_EQ(Platform::SafeArea(), (engine::ScreenRect{0, 0, 1125, 100}));
    EXPECT_EQ(capture.Texts(engine::LogLevel::Error).size(), 1u);
}

TEST_F(PlatformTest, BadScreenValuesAreRefused) {
    engine::LogCapture capture;
    Platform::SetScreenSize(0, 960);
    Platform::SetScreenSize(540, -1);
    Platform::SetSafeArea({0, 0, -5, 100});
    // Only y is bad here. Comparisons with NaN are false, so a plain check for sizes at or below
    // zero would let this through.
    Platform::SetSafeArea({0, std::numeric_limits<float>::quiet_NaN(), 10, 10});
    EXPECT_EQ(Platform::GetScreenSize(), (engine::ScreenSize{540, 960}));
    EXPECT_EQ(Platform::SafeArea(), (engine::ScreenRect{0, 0, 540, 960}));
    // One error for each of the four refused calls, with the defaults left untouched.
    EXPECT_EQ(capture.Texts(engine::LogLevel::Error).size(), 4u);
}

TEST(PlatformParse, ScreenSizeAndSafeAreaText) {
    // Comparing the optional itself with a value makes a failed parse a test failure, with no
    // dereference of an empty result.
    EXPECT_EQ(Platform::ParseScreenSize("540x960"), (engine::ScreenSize{540, 960}));
    EXPECT_EQ(Platform::ParseScreenSize("1125x2436"), (engine::ScreenSize{1125, 2436}));
    // The whole text must match, so a valid beginning is not enough: "540x960x2" and "540 x 960"
    // are both refused.
    for (const char* bad : {"", "540", "540x", "x960", "0x960", "-540x960", "540x960x2", "540 x 960", "abcxdef"})
        EXPECT_FALSE(Platform::ParseScreenSize(bad).has_value()) << bad;

    EXPECT_EQ(Platform::ParseSafeArea("0,102,1125,2202"), (engine::ScreenRect{0, 102, 1125, 2202}));
    EXPECT_EQ(Platform::ParseSafeArea("0.5,1.25,10,20"), (engine::ScreenRect{0.5f, 1.25f, 10, 20}));
    // Infinity is refused even though common float parsers accept "inf", and a trailing comma
    // counts as a fifth, empty field.
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "1,,3,4", "1,2,3,-4", "a,b,c,d", "1,2,3,4,", "1,2,3,inf"})
        EXPECT_FALSE(Platform::ParseSafeArea(bad).has_value()) << bad;
}

TEST_F(PlatformTest, FlagsAreSettableAndReset) {
    EXPECT_FALSE(Platform::IsEditor());
#ifdef NDEBUG
    EXPECT_FALSE(Platform::IsDebugBuild());
#else
    EXPECT_TRUE(Platform::IsDebugBuild());
#endif
    Platform::SetEditor(true);
    Platform::SetDebugBuild(!Platform::IsDebugBuild());
    EXPECT_TRUE(Platform::IsEditor());
    Platform::Reset();
    EXPECT_FALSE(Platform::IsEditor());
}

TEST_F(PlatformTest, QuitHandlersRunOnceInAddingOrder) {
    std::vector<std::string> calls;
    // Captured by reference because the id is assigned only after the first handler is registered;
    // a copy would still hold 0 when that handler runs.
    int removable = 0;
    Platform::AddQuitHandler([&] {
        calls.push_back("first");
        Platform::RemoveQuitHandler(removable);  // a handler may unsubscribe a later one
        // A handler added while the handlers are running is not called, neither in this pass nor
        // by the second NotifyQuit, so "late" is absent from the result.
        Platform::AddQuitHandler([&] { calls.push_back("late"); });
    });
    removable = Platform::AddQuitHandler([&] { calls.push_back("removed"); });
    const int gone = Platform::AddQuitHandler([&] { calls.push_back("gone"); });
    // Records the flag from inside a handler, which shows that IsQuitting is already true while
    // handlers run.
    Platform::AddQuitHandler([&] { calls.push_back(Platform::IsQuitting() ? "quitting" : "not quitting"); });
    Platform::RemoveQuitHandler(gone);

    EXPECT_FALSE(Platform::QuitRequested());
    Platform::RequestQuit();
    EXPECT_TRUE(Platform::QuitRequested());
    EXPECT_FALSE(Platform::IsQuitting()) << "a request alone does not run the handlers";

    Platform::NotifyQuit();
    // The second call must add nothing; running the handlers again would repeat the entries in
    // calls.
    Platform::NotifyQuit();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "quitting"}));
}

}  // namespace
