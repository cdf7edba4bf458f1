// The encore executable: plays the game in a window, or headless (offscreen) for CI and screenshots.
#include "app/Display.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneManager.h"
#include "engine/sdk/SandboxSdk.h"
#include "engine/sdk/SdkSystem.h"
#include "game/GameComponents.h"
#include "game/autoplay/AutoPlay.h"
#include "game/autoplay/ReplayRun.h"
#include "game/autoplay/ScreenProbe.h"
#include "game/lint/ContentLint.h"
#include "game/localization/LanguageSettings.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr float kFixedStep = 1.0f / 60.0f;
constexpr int kStepsPerSecond = 60;

struct AppOptions {
    bool headless = false;
    bool showFps = false;
    bool diagnostics = false;
    int frames = 0;        // 0: no limit
    double seconds = 0.0;  // 0: no limit
    std::string seed;      // empty: from the clock
    std::string dataDir;
    std::string size;
    std::string safeArea;
    std::string language;
    std::string scene = "Game";
    std::string screenshot;
    double screenshotEvery = 0.0;
    std::string assets;
    bool autoplay = false;
    int autoplayLevels = 0;  // 0: no limit
    int autoplayDays = 0;    // 0: no limit
    std::string record;      // --record FILE
    std::string replay;      // --replay FILE
    int until = 0;           // with --replay: the last frame to play (0: the end)
    std::set<int> screenshotAt;
};

// Command-line numbers: a whole count or a finite number of seconds, from 0 (no limit) to a sane top. The
// message names the option and the value as given, never a 309-digit bound.
CLI::Validator Count(const char* what) {
    // CLI11 takes an empty returned string as acceptance and anything else as the error message.
    // The lambda keeps only the pointer, so `what` must outlive the validator; the callers pass
    // literals.
    return CLI::Validator(
        [what](std::string& text) -> std::string {
            int value = 0;
            // from_chars stops at the first character it cannot use, so "12x" parses as 12 and is
            // caught by the `end` test. An empty text or 3000000000, too big for an int, sets
            // `error` instead.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 100'000'000)
                return std::string("wants a whole number of ") + what + " from 0 (no limit) to 100000000, not '" +
                       text + "'";
            return {};
        },
        "");
}

// The top is what the game clock (a double) and the frame count (an int, 60 a second) both count exactly.
// `least` above 0 refuses a positive value below it (an interval shorter than one frame).
CLI::Validator Seconds(double least = 0.0) {
    return CLI::Validator(
        [least](std::string& text) -> std::string {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) || value < 0.0 ||
                value > 1e6)
                return "wants a number of seconds from 0 (no limit) to 1000000, not '" + text + "'";
            if (value > 0.0 && value < least)
                return fmt::format("wants at least one frame ({:.4f} s) or 0, not '{}'", least, text);
            return {};
        },
        "");
}

// The seed as a plain decimal number that fits 64 bits ("-1" is not quietly 18446744073709551615).
std::optional<std::uint64_t> ParseSeed(const std::string& text) {
    std::uint64_t value = 0;
    // from_chars takes no minus sign for an unsigned type and reports 18446744073709551616 as out
    // of range. An empty text also gives nullopt, which lets RunGame fall back to the clock.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// True when `folder` is a folder (made first when missing) we can read, and write when `write`; else one error
// line naming `option`. A read-only data folder is still usable: its progress is read, and the store says once
// that it cannot be saved.
bool FolderIsUsable(const fs::path& folder, const char* option, bool write) {
    std::error_code error;
    // An existing folder is no error here. Each later test is skipped once `error` is set, so the
    // message logged is that of the first step that failed.
    fs::create_directories(folder, error);
    if (!error && !fs::is_directory(folder, error)) error = std::make_error_code(std::errc::not_a_directory);
    // X_OK is asked for in both modes because without search permission nothing inside the folder
    // can be opened.
    if (!error && ::access(folder.c_str(), (write ? W_OK : R_OK) | X_OK) != 0)
        error = std::error_code(errno, std::generic_category());
    if (error) {
        engine::Log::Error("{} '{}' cannot be used: {}", option, folder.string(), error.message());
        return false;
    }
    return true;
}

// Built tree: build/<preset>/app/encore with build/<preset>/assets; installed: bin/encore with share/encore/assets.
std::optional<fs::path> FindAssetsRoot(const std::string& option, const char* argv0) {
    std::error_code error;
    // An explicit folder is final: when it does not exist the result is nullopt, with no fall back
    // to the search, so a mistyped path never runs with other assets.
    if (!option.empty()) return fs::is_directory(option, error) ? std::optional<fs::path>(option) : std::nullopt;
    // The link gives the real binary whatever the working folder or PATH. argv[0], made absolute
    // against the current folder, is used only when the link cannot be read.
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error) exe = fs::absolute(argv0);
    const fs::path bin = exe.parent_path();
    // For /usr/bin/encore this tries /usr/assets, then /usr/share/encore/assets. The first
    // existing folder wins, so the build layout goes ahead of the installed one.
    for (const fs::path& candidate : {bin.parent_path() / "assets", bin.parent_path() / "share/encore/assets"})
        if (fs::is_directory(candidate, error)) return candidate;
    return std::nullopt;
}

// Applies the options the platform layer answers for; false (after one error line) on a bad value.
bool ApplyPlatformOptions(const AppOptions& options) {
    if (!options.seed.empty() && !ParseSeed(options.seed)) {
        engine::Log::Error("--seed wants a whole number from 0 to 18446744073709551615, not '{}'", options.seed);
        return false;
    }
    // Progress that could not be kept must not look kept: an unusable folder stops the game before it starts.
    if (!options.dataDir.empty()) {
        if (!FolderIsUsable(options.dataDir, "--data-dir", false)) return false;
        // Read-only is usable for the progress it holds; with none to read it could neither give nor keep any.
        std::error_code error;
        if (::access(options.dataDir.c_str(), W_OK) != 0 &&
            !fs::exists(fs::path(options.dataDir) / engine::PreferenceStore::kFileName, error)) {
            engine::Log::Error("--data-dir '{}' cannot be used: it is read-only and holds no progress",
                               options.dataDir);
            return false;
        }
        engine::Platform::SetDataDirOverride(options.dataDir);
    }
    if (!options.screenshot.empty()) {
        const fs::path folder = fs::path(options.screenshot).parent_path();
        if (!FolderIsUsable(folder.empty() ? fs::path(".") : folder, "--screenshot folder", true)) return false;
    }
    // --lang is the player's choice, stored like one made in the game, so it also holds for later runs.
    if (!options.language.empty()) {
        const auto language = ParseGameLanguage(options.language);
        if (!language) {
            engine::Log::Error(
                "--lang: unknown language \"{}\"; names are English, French, German, Spanish, "
                "Russian, ...",
                options.language);
            return false;
        }
        LanguageSettings::SetLanguage(*language);
    }
    if (!options.size.empty()) {
        const auto size = engine::Platform::ParseScreenSize(options.size);
        if (!size || size->width <= 0 || size->height <= 0) {
            engine::Log::Error("--size wants WIDTHxHEIGHT in pixels, like 540x960, not '{}'", options.size);
            return false;
        }
        engine::Platform::SetScreenSize(size->width, size->height);
    }
    if (!options.safeArea.empty()) {
        const auto area = engine::Platform::ParseSafeArea(options.safeArea);
        if (!area) {
            engine::Log::Error("--safe-area wants x,y,width,height in pixels, not '{}'", options.safeArea);
            return false;
        }
        engine::Platform::SetSafeArea(*area);
    }
    return true;
}

// A replay plays in a data folder of its own, never in the player's: the one given, which must hold no progress
// yet, or a new one under the temporary folder. False after one error line.
bool ChooseReplayDataDir(AppOptions& options) {
    if (!options.dataDir.empty()) {
        std::error_code error;
        if (fs::exists(fs::path(options.dataDir) / "prefs.sqlite3", error)) {
            engine::Log::Error("--replay would overwrite the progress in '{}'; give it an empty --data-dir or none",
                               options.dataDir);
            return false;
        }
        return true;
    }
    std::string pattern = (fs::temp_directory_path() / "encore-replay-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        engine::Log::Error("--replay cannot make a data folder under {}", fs::temp_directory_path().string());
        return false;
    }
    options.dataDir = pattern;
    return true;
}

// Everything a running game holds. The frame loop keeps it alive: in a browser the frames run after RunGame has
// gone (the page's animation frames call them), and leaving RunGame unwinds its stack, so nothing the frames use
// may live there.
struct GameSession {
    explicit GameSession(AppOptions appOptions)
        : options(std::move(appOptions)), sdk(engine::Platform::PersistentDataPath()) {}

    // One turn of the frame loop; false once the game is over.
    bool Step() {
        const auto begin = std::chrono::steady_clock::now();
        const bool fountains = FountainsOpen();
        const bool more = Frames();
        // The finale's frames timed apart for the benchmarks: the turn's own work, and the time from the start
        // of the turn before (what a player sees, the display's pacing included).
        if (fountains && autoplay) {
            fountainWork += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            if (lastWasFountain) {
                fountainInterval += std::chrono::duration<double>(begin - lastBegin).count();
                ++fountainIntervals;
            }
            ++fountainFrames;
        }
        lastWasFountain = fountains && autoplay;
        lastBegin = begin;
        return more;
    }

    // Every run steps whole frames of 1/60 s, so a run in a window is, frame for frame, the run that its input
    // makes headless, and --seconds is a whole number of them. Headless runs step flat out; a window steps the
    // frames the wall clock has come to (a few at most after a hitch: past that the game slows down rather than
    // racing to catch up) and draws the last. A headless replay draws only the frames it saves.
    bool Frames() {
        if (done || display->QuitRequested() || engine::Platform::QuitRequested()) return false;
        display->PollEvents();
        int steps = 1;
        if (!headless) {
            const auto now = std::chrono::steady_clock::now();
            behind = std::min(behind + std::chrono::duration<double>(now - last).count(), kMostBehind);
            last = now;
            steps = static_cast<int>(behind / kFixedStep);
            if (steps == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return true;
            }
            behind -= steps * static_cast<double>(kFixedStep);
        }
        for (int step = 0; step < steps && !done; ++step) {
            const int next = engine::Time::frameCount + 1;
            const bool timeUp =
                options.seconds > 0.0 &&
                (headless ? frame >= headlessSteps : engine::Time::realtime >= options.seconds - kFixedStep * 0.5);
            if ((options.frames > 0 && frame >= options.frames) || timeUp || (replay && !replay->Plays(next))) {
                done = true;
                break;
            }
            if (replay)
                if (const auto size = replay->SizeBefore(next)) {
                    display->Resize(size->first, size->second);
                    replay->Resized(size->first);
                }
            display->DrawFrames(!drawOnlyShots && step == steps - 1);
            engine.Step(kFixedStep);
            if (recording) recording->AfterFrame();
            if (replay) {
                replay->AfterFrame();
                if (options.screenshotAt.contains(next)) {
                    const fs::path base = options.screenshot.empty()
                                              ? engine::Platform::PersistentDataPath() / "replay.png"
                                              : fs::path(options.screenshot);
                    display->SaveScreenshot(base.parent_path() / fmt::format("{}-{}.png", base.stem().string(), next));
                }
            }
            display->AfterFrame(engine::Time::realtime);
            ++frame;
            if (autoplay) {
                autoplay->Update();
                if (autoplay->Done()) done = true;
            }
        }
        display->Present();
        return !done;
    }

    void Finish() {
        // What the run's frames cost on this machine (the benchmarks read these lines).
        if (autoplay) {
            const std::string frameTimes = display->FrameTimes();
            if (!frameTimes.empty()) std::cout << frameTimes << std::endl;
            if (const std::string first = display->FirstFrame(); !first.empty())
                std::cout << "First frame: " << first << std::endl;
            for (const std::string& slow : display->SlowestFrames()) std::cout << "Slow frame: " << slow << std::endl;
            if (fountainIntervals > 0)
                std::cout << fmt::format("Fountain frames: {}, work mean {:.2f} ms, interval mean {:.2f} ms",
                                         fountainFrames, 1000.0 * fountainWork / static_cast<double>(fountainFrames),
                                         1000.0 * fountainInterval / static_cast<double>(fountainIntervals))
                          << std::endl;
        }
        if (!options.screenshot.empty() && !series && options.screenshotAt.empty()) {
            if (!display->SaveScreenshot(options.screenshot)) status = 1;
        }
        engine.Quit();
        if (recording) recording->Finish();
        if (replay)
            if (const int result = replay->Finish(); result != 0) status = result;
        engine::Platform::NotifyQuit();
        engine::Platform::SetProbe(nullptr);
        engine::sdk::SetCurrent(nullptr);
    }

    static constexpr double kMostBehind = 0.1;

    const AppOptions options;
    engine::sdk::SandboxSdk sdk;
    engine::Engine engine;
    std::unique_ptr<Display> display;
    std::unique_ptr<RunReplay> replay;
    std::optional<RunRecording> recording;
    std::optional<AutoPlay> autoplay;
    const std::function<void(const std::string&)> printLine = [](const std::string& line) {
        std::cout << line << std::endl;
    };
    bool headless = false;
    bool series = false;
    bool drawOnlyShots = false;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    double behind = 0.0;
    std::int64_t headlessSteps = 0;
    std::int64_t frame = 0;
    bool done = false;
    int status = 0;
    std::chrono::steady_clock::time_point lastBegin{};
    bool lastWasFountain = false;
    std::int64_t fountainFrames = 0;
    std::int64_t fountainIntervals = 0;
    double fountainWork = 0.0;      // seconds
    double fountainInterval = 0.0;  // seconds
};

int RunGame(const AppOptions& options, const fs::path& assets) {
    engine::Log::SetFile((engine::Platform::PersistentDataPath() / "encore.log").string());
    // A replay brings its own start: seed, scene, screen, safe area, language and store.
    std::unique_ptr<RunReplay> replay;
    if (!options.replay.empty()) {
        replay = RunReplay::Load(options.replay, assets);
        if (!replay) return 2;
        replay->PrepareStart();
        engine::Log::Info("replaying {} in {}", options.replay, engine::Platform::PersistentDataPath().string());
    }
    const std::uint64_t seed =
        replay ? replay->Header().seed
               : ParseSeed(options.seed)
                     .value_or(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    engine::Random::Seed(seed);
    engine::Resources::SetRoot(assets);
    engine::Log::Info("Encore starting: assets {}, data {}, seed {}", assets.string(),
                      engine::Platform::PersistentDataPath().string(), seed);
    // The game scene cannot be played without its screens, fonts and tables: a broken one stops it here, with
    // one line, as a missing scene does, rather than leaving it running with no way on.
    if (options.scene == "Game" && !ContentIsPlayable(assets)) return 1;

    const auto session = std::make_shared<GameSession>(options);
    GameSession& game = *session;
    game.replay = std::move(replay);
    engine::sdk::SetCurrent(&game.sdk);
    engine::Engine& engine = game.engine;
    engine.GetSubsystem<engine::sdk::SdkSystem>();
    RegisterGameComponents();

    const engine::ScreenSize screen = engine::Platform::GetScreenSize();
    game.display = Display::Open(engine, {.width = screen.width,
                                          .height = screen.height,
                                          .headless = options.headless,
                                          .showFps = options.showFps,
                                          .playerInput = !game.replay});
    if (!game.display) {
        engine::sdk::SetCurrent(nullptr);
        return 1;
    }
    if (!options.screenshot.empty() && !game.display->Draws()) {
        engine::Log::Error("--screenshot: this build draws nothing");
        engine::sdk::SetCurrent(nullptr);
        return 2;
    }
    game.headless = game.display->Headless();
    // Headless runs stay silent; the null backend still advances playback with game time.
    if (!game.headless) engine.GetSubsystem<engine::AudioSystem>().UseDeviceBackend();

    auto& inputSystem = engine.GetSubsystem<engine::InputSystem>();

    // "--scene Game" names scenes/Game; a path with a folder is taken as it is.
    const std::string scene = game.replay                                    ? game.replay->Header().scene
                              : options.scene.find('/') == std::string::npos ? "scenes/" + options.scene
                                                                             : options.scene;
    if (!options.record.empty()) {
        game.recording.emplace();
        std::optional<std::array<float, 4>> safeArea;
        if (const auto area = engine::Platform::ParseSafeArea(options.safeArea))
            safeArea = std::array{area->x, area->y, area->width, area->height};
        if (!game.recording->Start(options.record, {seed, scene, safeArea, assets}, inputSystem, game.sdk,
                                   game.printLine)) {
            engine::sdk::SetCurrent(nullptr);
            return 1;
        }
        game.display->OnResized([&game](int width, int height) { game.recording->Resized(width, height); });
    }
    if (game.replay) game.replay->Attach(inputSystem, game.sdk, game.options.until, game.printLine);
    if (!engine.GetSubsystem<engine::SceneManager>().LoadScene(scene)) {
        engine::sdk::SetCurrent(nullptr);
        return 1;
    }

    // The bot plays through a scripted pointer of its own, next to the real mouse and fingers.
    if (options.autoplay) {
        auto& pointer = inputSystem.AddBackend(std::make_unique<engine::ScriptedInputBackend>());
        game.autoplay.emplace(pointer, AutoPlay::Options{options.autoplayLevels, options.autoplayDays}, game.printLine);
    }
    engine::Platform::SetProbe(AnswerScreenProbe);

    game.series = !options.screenshot.empty() && options.screenshotEvery > 0.0;
    if (game.series) game.display->StartScreenshotSeries(options.screenshot, options.screenshotEvery);

    // A desktop runs the frames here; a browser on the page's animation frames, after this has returned.
    game.drawOnlyShots = game.replay && game.headless;
    game.headlessSteps = std::llround(options.seconds * kStepsPerSecond);
    if (!game.drawOnlyShots) game.display->PrepareFirstFrame();
    game.last = std::chrono::steady_clock::now();
    engine::Platform::RunFrameLoop([session] { return session->Step(); }, [session] { session->Finish(); });
    return session->status;
}

}  // namespace

int main(int argc, char** argv) {
    AppOptions options;
    CLI::App app{"Encore: stage a pole-dance show, level by level and day by day."};
    app.add_flag("--headless", options.headless, "Render offscreen, with no window and no display needed");
    app.add_flag("--fps", options.showFps, "Show the frame-rate counter in the top-left corner");
    app.add_flag("--diagnostics", options.diagnostics,
                 "Also write the lines written every frame (the dancer's yaw in the finale) to the console and log");
    app.add_option("--frames", options.frames, "Stop after N frames (0: no limit)")->check(Count("frames"));
    app.add_option("--seconds", options.seconds, "Stop after S seconds of game time (0: no limit)")->check(Seconds());
    app.add_option("--seed", options.seed, "Seed of every random draw, for a reproducible run");
    app.add_option("--data-dir", options.dataDir, "Folder for progress, analytics and the log");
    app.add_option("--size", options.size, "Window size in pixels, WIDTHxHEIGHT (default 540x960)");
    app.add_option("--safe-area", options.safeArea, "Safe area in pixels, x,y,width,height from the bottom left");
    app.add_option("--lang", options.language,
                   "Language to play in, kept for later runs, e.g. English, French, German, Spanish, Russian");
    app.add_option("--scene", options.scene, "Scene to play (a name under scenes/, or a path)")->capture_default_str();
    app.add_option("--screenshot", options.screenshot, "Write a PNG of the last frame (or a numbered series)");
    app.add_option("--screenshot-every", options.screenshotEvery, "With --screenshot: a PNG every S seconds")
        ->check(Seconds(1.0 / kStepsPerSecond));
    app.add_option("--assets", options.assets, "Assets folder (default: found beside the executable)");
    auto* autoplay = app.add_flag("--autoplay", options.autoplay,
                                  "A bot plays through the real buttons (real speed in a window, flat out headless)");
    app.add_option("--levels", options.autoplayLevels, "With --autoplay: stop after N levels (0: no limit)")
        ->check(Count("levels"))
        ->needs(autoplay);
    app.add_option("--days", options.autoplayDays, "With --autoplay: stop after N finished days (0: no limit)")
        ->check(Count("days"))
        ->needs(autoplay);
    auto* record = app.add_option("--record", options.record,
                                  "Write a replay of the run to FILE as it goes (with --autoplay too)");
    auto* replayOption =
        app.add_option("--replay", options.replay,
                       "Play the replay FILE again (same start, same input); exit 1 if the run differs from it")
            ->excludes(record)
            ->excludes(autoplay);
    app.add_option("--until", options.until, "With --replay: stop after frame N (0: play it all)")
        ->check(Count("frames"))
        ->needs(replayOption);
    app.add_option("--screenshot-at", options.screenshotAt,
                   "With --replay: a PNG at each of these frames (FRAME,FRAME,...), named after --screenshot")
        ->delimiter(',')
        ->check(CLI::Range(1, 1'000'000'000))
        ->needs(replayOption);
    for (const char* own : {"--seed", "--size", "--safe-area", "--lang", "--scene"})
        replayOption->excludes(app.get_option(own));
    auto* lint =
        app.add_subcommand("lint", "Check the assets against the limits the game relies on; exit 1 on any fault");
    lint->fallthrough();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // One line, and the game does not start.
        std::string what = e.what();
        std::replace(what.begin(), what.end(), '\n', ' ');
        engine::Log::Error("{} (encore --help lists the options)", what);
        return 2;
    }

    if (*lint) {
        const auto root = FindAssetsRoot(options.assets, argv[0]);
        if (!root) {
            engine::Log::Error("cannot find the game's assets; build the project or pass --assets DIR");
            return 2;
        }
        return RunLint(*root, std::cout);
    }

    engine::Log::SetDiagnostics(options.diagnostics);
    if (!options.replay.empty() && !ChooseReplayDataDir(options)) return 2;
    if (!ApplyPlatformOptions(options)) return 2;
    const auto assets = FindAssetsRoot(options.assets, argv[0]);
    if (!assets) {
        engine::Log::Error("cannot find the game's assets; build the project or pass --assets DIR");
        return 2;
    }
    return RunGame(options, *assets);
}
