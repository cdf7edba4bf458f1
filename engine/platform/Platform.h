#pragma once
// What the game asks of the device: app folders, device language, screen size and safe area,
// build flags and the quit notification. Process-wide state, main thread only.
#include "engine/core/Geometry.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A rectangle in screen pixels: x from the left edge, y from the bottom edge.
using ScreenRect = Rect;

struct ScreenSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

class Platform {
public:
    static constexpr int kDefaultScreenWidth = 540;
    static constexpr int kDefaultScreenHeight = 960;

    // --- App folders -------------------------------------------------------------------------
    // The persistent data folder (preferences, analytics, photos): DIR when a data-dir override is
    // set, else $XDG_DATA_HOME/encore, else ~/.local/share/encore. Created on demand; a folder that
    // cannot be created is logged as an error and the path is still returned.
    [[nodiscard]] static std::filesystem::path PersistentDataPath();
    // The cache folder: DIR/cache under an override, else $XDG_CACHE_HOME/encore, else ~/.cache/encore.
    [[nodiscard]] static std::filesystem::path CachePath();
    // --data-dir: data goes in `dir`, the cache in `dir`/cache. A relative dir is taken from the
    // current folder at the time of the call. An empty path removes the override.
    static void SetDataDirOverride(const std::filesystem::path& dir);

    // --- Device language ---------------------------------------------------------------------
    // The device's language as one of the engine's language names ("English", "ChineseSimplified",
    // ...; see Language.h), from the override when set, else from the locale (LC_ALL, LC_MESSAGES,
    // LANG, the first one set and not empty).
    [[nodiscard]] static std::string DeviceLanguage();
    // --lang: forces the device language. Returns false, logs an error and changes nothing when
    // `name` is not one of the language names. An empty name removes the override.
    static bool SetLanguageOverride(std::string_view name);

    // --- Screen ------------------------------------------------------------------------------
    [[nodiscard]] static ScreenSize GetScreenSize();
    [[nodiscard]] static int ScreenWidth() { return GetScreenSize().width; }
    [[nodiscard]] static int ScreenHeight() { return GetScreenSize().height; }
    // Sizes of zero or less are refused with an error line.
    static void SetScreenSize(int width, int height);
    // The part of the screen where UI is fully visible; the whole screen unless a safe area was set
    // (then it is kept across screen size changes, and read clipped to the current screen: the whole
    // screen while nothing of it is on the screen).
    [[nodiscard]] static ScreenRect SafeArea();
    // An area reaching beyond the screen is clipped to it with a warning line; one that leaves nothing
    // (a zero or negative size, or wholly off the screen) is an error line and the whole screen is
    // used. A non-finite value is refused with an error line and changes nothing.
    static void SetSafeArea(const ScreenRect& area);
    // Back to "the whole screen".
    static void ClearSafeArea();

    // Parse the command line forms "540x960" and "x,y,w,h"; none when the text does not match.
    [[nodiscard]] static std::optional<ScreenSize> ParseScreenSize(std::string_view text);
    [[nodiscard]] static std::optional<ScreenRect> ParseSafeArea(std::string_view text);

    // --- Build flags -------------------------------------------------------------------------
    // Running inside the development editor (off in the shipped game).
    [[nodiscard]] static bool IsEditor();
    static void SetEditor(bool editor);
    // A debug build: !NDEBUG unless set (tests switch it).
    [[nodiscard]] static bool IsDebugBuild();
    static void SetDebugBuild(bool debug);

    // --- Quitting ----------------------------------------------------------------------------
    // Asks the app's frame loop to stop; the loop polls QuitRequested().
    static void RequestQuit();
    [[nodiscard]] static bool QuitRequested();
    // Handlers run once, in adding order, when the app calls NotifyQuit() at shutdown.
    using QuitHandler = std::function<void()>;
    static int AddQuitHandler(QuitHandler handler);
    static void RemoveQuitHandler(int token);
    // Called by the app once at shutdown; later calls do nothing. Handlers added while it runs
    // are not called.
    static void NotifyQuit();
    // True from the start of NotifyQuit() on (late code can refuse to create new objects).
    [[nodiscard]] static bool IsQuitting();

    // --- Frame loop and life cycle -------------------------------------------------------------
    // Runs `frame` once per displayed frame until it returns false, then `after` once. On the desktop
    // this is a plain loop and returns when it is over; in a browser the frames run on the page's
    // animation frames (none while the page is hidden) and this returns at once, the loop going on
    // after the caller's frame is gone: whatever `frame` and `after` use must outlive the call.
    using FrameFunction = std::function<bool()>;
    static void RunFrameLoop(FrameFunction frame, std::function<void()> after);
    // Handlers run, in adding order, when the app leaves the screen (the page is hidden or closed, the
    // tab is switched away): the last chance to put progress on disk. Desktop windows never call them.
    using BackgroundHandler = std::function<void()>;
    static int AddBackgroundHandler(BackgroundHandler handler);
    static void RemoveBackgroundHandler(int token);
    // Called by the device layer when the app leaves the screen; runs the background handlers, then
    // makes the data folder durable (PersistData).
    static void NotifyBackground();
    // The app is on the screen again after NotifyBackground().
    static void NotifyForeground();
    [[nodiscard]] static bool InBackground();
    // Written files in the persistent data folder reach storage that outlives the app. Desktop files
    // already do, so this does nothing there; a browser copies the folder to IndexedDB (at most one copy
    // at a time: a call during a copy makes one more copy after it).
    static void PersistData();

    // --- Probe ------------------------------------------------------------------------------------
    // What the running game answers a test that drives it from outside (the browser tests ask the page):
    // the app sets one answering function; with none, every question gets "{}".
    using Probe = std::function<std::string(std::string_view question)>;
    static void SetProbe(Probe probe);
    [[nodiscard]] static std::string AskProbe(std::string_view question);

    // Back to the defaults: no overrides, default screen and safe area, flags off, no quit
    // handlers, not quitting. For tests.
    static void Reset();
};

}  // namespace engine
