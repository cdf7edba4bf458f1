/*
 * Answers the game's questions about the device from one process-wide state object, changed
 * through the setters here. Folder and language lookups try their override first, then environment
 * variables, then a built-in fallback. The safe area is clipped against the screen both when it is
 * stored and when it is read, so the two settings can change in either order. Quit and background
 * handlers draw their tokens from one counter and run through the same calling routine. Nothing
 * here takes a lock.
 */
#include "engine/platform/Platform.h"

#include "engine/core/Log.h"
#include "engine/platform/Language.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace engine {
namespace {

// The initial values below are also the defaults that Reset() goes back to.
struct PlatformState {
    std::filesystem::path dataDirOverride;
    std::string languageOverride;
    ScreenSize screen{Platform::kDefaultScreenWidth, Platform::kDefaultScreenHeight};
    std::optional<ScreenRect> safeArea;
    bool editor = false;
#ifdef NDEBUG
    bool debugBuild = false;
#else
    bool debugBuild = true;
#endif
    bool quitRequested = false;
    bool quitting = false;
    std::map<int, Platform::QuitHandler> quitHandlers;  // token order is adding order
    // Shared by both handler maps, so a quit token never equals a background token and passing one
    // to the other's remove function erases nothing. Starting at 1 leaves 0 free to mean "no
    // handler".
    int nextQuitToken = 1;
    std::map<int, Platform::BackgroundHandler> backgroundHandlers;
    bool inBackground = false;
    Platform::Probe probe;
};

// Built on the first call, so code that runs during static initialisation can already use it.
PlatformState& ThePlatform() {
    static PlatformState state;
    return state;
}

// An unset variable and an empty one look the same to callers. The view points into the
// environment itself, so use or copy it before anything changes that variable.
std::string_view Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

std::filesystem::path HomeFolder() {
    if (const std::string_view home = Env("HOME"); !home.empty()) return std::filesystem::path(home);
    // Holds the strings that `entry` points to, pw_dir among them, so the path has to be copied
    // out before this goes away.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry; only a null `found` tells that case
    // apart.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return std::filesystem::path(found->pw_dir);
    // No home at all (a bare service account): keep the data beside the working folder.
    Log::Warning("platform: no home folder; keeping app data under {}", std::filesystem::current_path().string());
    return std::filesystem::current_path();
}

// An XDG base folder: the variable when it holds an absolute path (relative ones are invalid by the
// XDG rules and ignored), else the default under the home folder.
std::filesystem::path XdgFolder(const char* variable, const char* defaultUnderHome) {
    const std::filesystem::path value(Env(variable));
    if (!value.empty() && value.is_absolute()) return value;
    return HomeFolder() / defaultUnderHome;
}

// The error_code form does not throw, and a folder that already exists is no error. Running on
// each path query, it also brings back a folder deleted in the meantime.
std::filesystem::path Created(std::filesystem::path folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) Log::Error("platform: cannot create the folder {}: {}", folder.string(), error.message());
    return folder;
}

bool ValidRectValue(float value) {
    return std::isfinite(value);
}

// The part of `area` on `screen`; none when nothing of it is left (a negative or zero size, or wholly off it).
// UI anchors are shares of the screen, so an area reaching past it would put the HUD off-screen.
std::optional<ScreenRect> ClipToScreen(const ScreenRect& area, ScreenSize screen) {
    // For example, 10,-20,600,500 on a 540x960 screen has the edges left 10, bottom 0, right 540
    // and top 480, which gives 10,0,530,480.
    const float left = std::max(area.x, 0.0f);
    const float bottom = std::max(area.y, 0.0f);
    const float right = std::min(area.xMax(), static_cast<float>(screen.width));
    const float top = std::min(area.yMax(), static_cast<float>(screen.height));
    // Written as a negated "greater than" so that a NaN edge, which fails every comparison, also
    // ends up as none.
    if (!(right > left && top > bottom)) return std::nullopt;
    return ScreenRect{left, bottom, right - left, top - bottom};
}

// The whole text has to be the number: "960" parses, while "960x2", an empty text or a value too
// large for T gives none.
template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The web build's libc++ has no from_chars for floating point: strtof in the "C" locale the game runs in, held to
// what from_chars takes (no leading space or plus, no hexadecimal, the whole text, nothing out of range).
template <>
std::optional<float> ParseNumber<float>(std::string_view text) {
    // The empty test comes first because front() needs a character. The cast is needed because
    // isspace is undefined for negative char values.
    if (text.empty() || text.front() == '+' || std::isspace(static_cast<unsigned char>(text.front())) ||
        text.find_first_of("xX") != std::string_view::npos)
        return std::nullopt;
    // strtof reads up to a terminating zero, which a view cut out of a longer text does not have.
    const std::string copy(text);
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const float value = std::strtof(copy.c_str(), &end);
    if (errno == ERANGE || end != copy.c_str() + copy.size()) return std::nullopt;
    return value;
}

}  // namespace

std::filesystem::path Platform::PersistentDataPath() {
    const PlatformState& state = ThePlatform();
    if (!state.dataDirOverride.empty()) return Created(state.dataDirOverride);
    return Created(XdgFolder("XDG_DATA_HOME", ".local/share") / "encore");
}

std::filesystem::path Platform::CachePath() {
    const PlatformState& state = ThePlatform();
    if (!state.dataDirOverride.empty()) return Created(state.dataDirOverride / "cache");
    return Created(XdgFolder("XDG_CACHE_HOME", ".cache") / "encore");
}

void Platform::SetDataDirOverride(const std::filesystem::path& dir) {
    if (dir.empty()) {
        ThePlatform().dataDirOverride.clear();
        return;
    }
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(dir, error);
    // Normalising works on the text alone: "/work/run/../data" becomes "/work/data" without
    // looking at links on disk. If the current folder cannot be read, the path is kept as given.
    ThePlatform().dataDirOverride = error ? dir : absolute.lexically_normal();
}

std::string Platform::DeviceLanguage() {
    const PlatformState& state = ThePlatform();
    if (!state.languageOverride.empty()) return state.languageOverride;
    // The first variable that is not empty decides, even when its language is not known: such an
    // LC_ALL gives "Unknown" and LANG is not consulted.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const std::string_view locale = Env(variable); !locale.empty()) return LanguageFromLocale(locale);
    return LanguageFromLocale("");
}

bool Platform::SetLanguageOverride(std::string_view name) {
    // An empty name skips the check and clears the override below.
    if (!name.empty() && !IsLanguageName(name)) {
        Log::Error("platform: unknown language \"{}\"; the device language stays {}", name, DeviceLanguage());
        return false;
    }
    ThePlatform().languageOverride = std::string(name);
    return true;
}

ScreenSize Platform::GetScreenSize() {
    return ThePlatform().screen;
}

void Platform::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("platform: refused the screen size {}x{}", width, height);
        return;
    }
    PlatformState& state = ThePlatform();
    const ScreenSize previous = state.screen;
    state.screen = {width, height};
    // Said once when a set safe area stops fitting (a rotation, a smaller window), not on every resize after.
    if (!state.safeArea || ClipToScreen(*state.safeArea, previous) != state.safeArea) return;
    const std::optional<ScreenRect> clipped = ClipToScreen(*state.safeArea, state.screen);
    if (clipped == state.safeArea) return;
    const ScreenRect& area = *state.safeArea;
    if (clipped)
        Log::Warning("platform: the safe area {},{},{},{} reaches beyond the {}x{} screen; clipped to {},{},{},{}",
                     area.x, area.y, area.width, area.height, width, height, clipped->x, clipped->y, clipped->width,
                     clipped->height);
    else
        Log::Error("platform: the safe area {},{},{},{} leaves nothing of the {}x{} screen; the whole screen is used",
                   area.x, area.y, area.width, area.height, width, height);
}

ScreenRect Platform::SafeArea() {
    const PlatformState& state = ThePlatform();
    if (state.safeArea)
        if (const std::optional<ScreenRect> clipped = ClipToScreen(*state.safeArea, state.screen)) return *clipped;
    return {0.0f, 0.0f, static_cast<float>(state.screen.width), static_cast<float>(state.screen.height)};
}

void Platform::SetSafeArea(const ScreenRect& area) {
    const bool finite =
        ValidRectValue(area.x) && ValidRectValue(area.y) && ValidRectValue(area.width) && ValidRectValue(area.height);
    if (!finite) {
        Log::Error("platform: refused the safe area {},{},{},{}", area.x, area.y, area.width, area.height);
        return;
    }
    PlatformState& state = ThePlatform();
    const std::optional<ScreenRect> clipped = ClipToScreen(area, state.screen);
    if (!clipped) {
        Log::Error("platform: the safe area {},{},{},{} leaves nothing of the {}x{} screen; the whole screen is used",
                   area.x, area.y, area.width, area.height, state.screen.width, state.screen.height);
        // Unlike a non-finite value, which keeps the earlier area, this drops it.
        state.safeArea.reset();
        return;
    }
    if (*clipped != area)
        Log::Warning("platform: the safe area {},{},{},{} reaches beyond the {}x{} screen; clipped to {},{},{},{}",
                     area.x, area.y, area.width, area.height, state.screen.width, state.screen.height, clipped->x,
                     clipped->y, clipped->width, clipped->height);
    // Only the clipped part is kept, so what was cut off here does not come back when the screen
    // grows later.
    state.safeArea = *clipped;
}

void Platform::ClearSafeArea() {
    ThePlatform().safeArea.reset();
}

// "540x960" splits at the first 'x' into 540 and 960. A second 'x' lands in the height text and
// makes it fail.
std::optional<ScreenSize> Platform::ParseScreenSize(std::string_view text) {
    const size_t cross = text.find('x');
    if (cross == std::string_view::npos) return std::nullopt;
    const auto width = ParseNumber<int>(text.substr(0, cross));
    const auto height = ParseNumber<int>(text.substr(cross + 1));
    if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    return ScreenSize{*width, *height};
}

std::optional<ScreenRect> Platform::ParseSafeArea(std::string_view text) {
    float values[4];
    for (int i = 0; i < 4; ++i) {
        const size_t comma = text.find(',');
        // The first three values must be followed by a comma and the fourth must not: "1,2,3"
        // fails at the third value, "1,2,3,4,5" at the fourth.
        if ((i < 3) == (comma == std::string_view::npos)) return std::nullopt;
        const auto value = ParseNumber<float>(text.substr(0, comma));
        // strtof accepts "inf" and "nan", hence the finite check. A zero width or height passes
        // here and is turned down by SetSafeArea().
        if (!value || !std::isfinite(*value) || *value < 0.0f) return std::nullopt;
        values[i] = *value;
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return ScreenRect{values[0], values[1], values[2], values[3]};
}

bool Platform::IsEditor() {
    return ThePlatform().editor;
}
void Platform::SetEditor(bool editor) {
    ThePlatform().editor = editor;
}
bool Platform::IsDebugBuild() {
    return ThePlatform().debugBuild;
}
void Platform::SetDebugBuild(bool debug) {
    ThePlatform().debugBuild = debug;
}

// Only raises the flag; the quit handlers wait for NotifyQuit().
void Platform::RequestQuit() {
    ThePlatform().quitRequested = true;
}
bool Platform::QuitRequested() {
    return ThePlatform().quitRequested;
}

namespace {
// Calls every handler in adding order. A handler may remove others (or itself): the tokens known at the start are
// walked and the gone ones skipped.
void CallHandlers(const std::map<int, std::function<void()>>& handlers) {
    // With tokens 1, 2 and 3, if handler 1 removes 2, the lookup of 2 finds nothing and 3 still
    // runs. Walking the map directly would break when a handler erases the entry the loop stands
    // on. Handlers added during the walk are not in this list.
    std::vector<int> tokens;
    for (const auto& [token, handler] : handlers) tokens.push_back(token);
    for (const int token : tokens) {
        const auto it = handlers.find(token);
        if (it == handlers.end()) continue;
        // A copy, because a handler that removes itself would otherwise destroy the function while
        // it is running.
        const std::function<void()> handler = it->second;
        // Calling an empty std::function throws, so one registered empty is passed over.
        if (handler) handler();
    }
}
}  // namespace

int Platform::AddQuitHandler(QuitHandler handler) {
    PlatformState& state = ThePlatform();
    const int token = state.nextQuitToken++;
    state.quitHandlers.emplace(token, std::move(handler));
    return token;
}

void Platform::RemoveQuitHandler(int token) {
    ThePlatform().quitHandlers.erase(token);
}

void Platform::NotifyQuit() {
    PlatformState& state = ThePlatform();
    if (state.quitting) return;
    // Set before the handlers run, so they see IsQuitting() as true and a nested NotifyQuit()
    // returns at once.
    state.quitting = true;
    CallHandlers(state.quitHandlers);
}

bool Platform::IsQuitting() {
    return ThePlatform().quitting;
}

int Platform::AddBackgroundHandler(BackgroundHandler handler) {
    PlatformState& state = ThePlatform();
    const int token = state.nextQuitToken++;
    state.backgroundHandlers.emplace(token, std::move(handler));
    return token;
}

void Platform::RemoveBackgroundHandler(int token) {
    ThePlatform().backgroundHandlers.erase(token);
}

void Platform::NotifyBackground() {
    PlatformState& state = ThePlatform();
    // Set first so that handlers see InBackground() as true. There is no run-once guard as in
    // NotifyQuit(): each call runs the handlers again.
    state.inBackground = true;
    CallHandlers(state.backgroundHandlers);
    // Comes last so that it covers the files the handlers have just written.
    PersistData();
}

void Platform::NotifyForeground() {
    ThePlatform().inBackground = false;
}

bool Platform::InBackground() {
    return ThePlatform().inBackground;
}

void Platform::SetProbe(Probe probe) {
    ThePlatform().probe = std::move(probe);
}

std::string Platform::AskProbe(std::string_view question) {
    const Probe& probe = ThePlatform().probe;
    return probe ? probe(question) : std::string("{}");
}

void Platform::Reset() {
    // Tokens are never handed out twice, so a stale token held across a reset removes nothing.
    const int nextQuitToken = ThePlatform().nextQuitToken;
    // Registered handlers are dropped without being called, and the debug flag returns to the
    // build's own value.
    ThePlatform() = PlatformState{};
    ThePlatform().nextQuitToken = nextQuitToken;
}

}  // namespace engine
