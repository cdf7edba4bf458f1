#include "engine/resources/Resources.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>

namespace engine {
namespace {

struct ResourceState {
    std::filesystem::path root = ".";
    // The root's real path, worked out once on first use after the root is set (with the reason when it cannot).
    std::optional<std::filesystem::path> realRoot;
    std::string realRootError;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> cache;
    std::set<std::pair<std::type_index, std::string>> failed;
    std::int64_t filesRead = 0;
};

ResourceState& TheResources() {
    static ResourceState state;
    return state;
}

#ifndef NAME_MAX
#define NAME_MAX 255
#endif
#ifndef PATH_MAX
#define PATH_MAX 4096
#endif

// How messages quote a path the player or a file gave us: never more than a line.
std::string Shorten(std::string_view text) {
    // A text of 200 characters becomes its first 80 followed by "... (200 characters)".
    constexpr size_t kMax = 80;
    if (text.size() <= kMax) return std::string(text);
    return std::string(text.substr(0, kMax)) + "... (" + std::to_string(text.size()) + " characters)";
}

enum class Where { Inside, Outside, Failed };

// `base`'s real path: the root's is kept from SetRoot; another folder (a model's, below the root) is worked out.
std::optional<std::filesystem::path> RealBase(const std::filesystem::path& base, bool report) {
    ResourceState& state = TheResources();
    if (base == state.root) {
        if (!state.realRoot && state.realRootError.empty()) {
            std::error_code error;
            state.realRoot = std::filesystem::weakly_canonical(base, error);
            if (error) {
                state.realRoot.reset();
                state.realRootError = error.message();
            }
        }
        if (state.realRoot) return state.realRoot;
        if (report) Log::Error("assets folder '{}' cannot be used: {}", Shorten(base.native()), state.realRootError);
        return std::nullopt;
    }
    std::error_code error;
    auto real = std::filesystem::weakly_canonical(base, error);
    if (error) {
        if (report) Log::Error("assets folder '{}' cannot be used: {}", Shorten(base.native()), error.message());
        return std::nullopt;
    }
    return real;
}

// True when `path` lies under `prefix`, component by component ("a/bc" is not under "a/b").
bool HasPrefix(const std::filesystem::path& path, const std::filesystem::path& prefix) {
    auto p = path.begin();
    for (auto b = prefix.begin(); b != prefix.end(); ++b, ++p) {
        if (b->empty() && std::next(b) == prefix.end()) break;  // a trailing separator
        if (p == path.end() || *p != *b) return false;
    }
    return true;
}

// Where the real path of `file` (links followed; a missing tail is taken as written) lies against `base`'s.
// `shown` is how messages name the path. A file named below `base` without ".." is inside unless one of the
// names between them is a link: those are looked at one by one (no real-path call), and only a link sends the
// path through the file system's resolution and a prefix check against the base's real path.
Where Locate(const std::filesystem::path& file, const std::filesystem::path& base, std::string_view shown,
             bool report = true) {
    const std::string& text = file.native();
    if (text.size() >= PATH_MAX) {
        if (report) Log::Error("asset path '{}' is longer than the system allows; refused", Shorten(shown));
        return Where::Failed;
    }
    for (const auto& part : file)
        if (part.native().size() > NAME_MAX) {
            if (report) Log::Error("asset path '{}' has a name longer than the system allows; refused", Shorten(shown));
            return Where::Failed;
        }
    const auto realBase = RealBase(base, report);
    if (!realBase) return Where::Failed;

    std::error_code error;
    const auto relative = file.lexically_relative(base);
    bool linked = relative.empty();
    if (!linked) {
        std::filesystem::path walked = base;
        for (const auto& part : relative) {
            if (part == ".." || part == ".") {
                linked = true;  // not a plain name below the base: let the file system say where it leads
                break;
            }
            walked /= part;
            const auto status = std::filesystem::symlink_status(walked, error);
            if (status.type() == std::filesystem::file_type::not_found) return Where::Inside;
            if (error) {
                if (report) Log::Error("asset path '{}' cannot be followed: {}", Shorten(shown), error.message());
                return Where::Failed;
            }
            if (std::filesystem::is_symlink(status)) {
                linked = true;
                break;
            }
        }
        if (!linked) return Where::Inside;
    }
    const auto real = std::filesystem::weakly_canonical(file, error);
    if (error) {
        if (report) Log::Error("asset path '{}' cannot be followed: {}", Shorten(shown), error.message());
        return Where::Failed;
    }
    return HasPrefix(real, *realBase) ? Where::Inside : Where::Outside;
}

// Lives as a subsystem of the engine that was current when an asset was cached; its end clears the cache.
class CacheGuard final : public Subsystem {
public:
    explicit CacheGuard(Engine&) {}
    ~CacheGuard() override { Resources::ClearCache(); }
    void Tick(FramePhase) override {}
};

}  // namespace

void Resources::SetRoot(const std::filesystem::path& root) {
    ResourceState& state = TheResources();
    state.root = root;
    state.realRoot.reset();
    state.realRootError.clear();
    ClearCache();
}

const std::filesystem::path& Resources::Root() {
    return TheResources().root;
}

std::optional<std::filesystem::path> Resources::Resolve(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return std::nullopt;
    std::filesystem::path joined = TheResources().root;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == ".." || segment.find('\\') != std::string_view::npos ||
            segment.find(':') != std::string_view::npos || segment.find('\0') != std::string_view::npos)
            return std::nullopt;
        joined /= std::string(segment);
        start = end + 1;
    }
    switch (Locate(joined, TheResources().root, path)) {
        case Where::Inside:
            return joined;
        case Where::Outside:
            Log::Error("asset path '{}' leads outside the assets folder; refused", Shorten(path));
            return std::nullopt;
        case Where::Failed:
            return std::nullopt;
    }
    return std::nullopt;
}

bool Resources::IsConfinedFile(const std::filesystem::path& file, const std::filesystem::path& base, bool report) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(file, error);
    // A file that is merely missing can also set the error, so it is told apart by its type and
    // gives a quiet false below.
    if (error && status.type() != std::filesystem::file_type::not_found) {
        if (report) Log::Error("asset path '{}' cannot be read: {}", Shorten(file.native()), error.message());
        return false;
    }
    if (!std::filesystem::exists(status)) return false;
    const auto relative = file.lexically_relative(base);
    const std::string shown = relative.empty() ? file.string() : relative.generic_string();
    switch (Locate(file, base, shown, report)) {
        case Where::Inside:
            break;
        case Where::Outside:
            if (report) Log::Error("asset '{}' leads outside the assets folder; refused", Shorten(shown));
            return false;
        case Where::Failed:
            return false;
    }
    // Follows links, so a folder, or a link whose target is missing, gives false; a failed query
    // does too instead of throwing.
    return std::filesystem::is_regular_file(file, error);
}

void Resources::ClearCache() {
    // Assets are released after the cache is empty, so a destructor that loads something finds a sound map.
    auto released = std::move(TheResources().cache);
    TheResources().cache.clear();
    TheResources().failed.clear();
    released.clear();
}

std::shared_ptr<const void> Resources::FindCached(const CacheKey& key) {
    auto& cache = TheResources().cache;
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : it->second;
}

void Resources::Store(const CacheKey& key, std::shared_ptr<const void> asset) {
    if (Engine::HasCurrent()) Engine::Current().GetSubsystem<CacheGuard>();
    ++TheResources().filesRead;
    TheResources().cache[key] = std::move(asset);
}

std::int64_t Resources::FilesRead() {
    return TheResources().filesRead;
}

bool Resources::HasFailed(const CacheKey& key) {
    return TheResources().failed.contains(key);
}

void Resources::RememberFailure(const CacheKey& key) {
    if (Engine::HasCurrent()) Engine::Current().GetSubsystem<CacheGuard>();
    ++TheResources().filesRead;
    TheResources().failed.insert(key);
}

std::uintmax_t Resources::SizeLimit(const std::filesystem::path& file) {
    constexpr std::uintmax_t kMB = std::uintmax_t{1} << 20;
    // Far above what the game ships (its largest file is a few megabytes), far below what would hurt a phone.
    static constexpr std::pair<std::string_view, std::uintmax_t> kLimits[] = {
        {".png", 16 * kMB}, {".wav", 64 * kMB}, {".ogg", 16 * kMB},  {".ttf", 32 * kMB},
        {".otf", 32 * kMB}, {".glb", 64 * kMB}, {".gltf", 64 * kMB}, {".bin", 64 * kMB},
        {".json", 8 * kMB}, {".csv", 8 * kMB},  {".txt", 8 * kMB},
    };
    const std::string extension = file.extension().string();
    for (const auto& [kind, limit] : kLimits)
        if (extension == kind) return limit;
    return 64 * kMB;
}

std::optional<std::string> Resources::SizeLimitFault(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    const std::uintmax_t limit = SizeLimit(file);
    if (error || size <= limit) return std::nullopt;
    constexpr double kMB = 1024.0 * 1024.0;
    return Log::FileFaultLine(
        DisplayName(file), "",
        fmt::format("{:.1f} MB is more than the {:.0f} MB a {} file may have; refused", static_cast<double>(size) / kMB,
                    static_cast<double>(limit) / kMB, file.extension().string()));
}

bool Resources::IsWithinSizeLimit(const std::filesystem::path& file) {
    auto fault = SizeLimitFault(file);
    if (fault) Log::Write(LogLevel::Error, std::move(*fault));
    return !fault;
}

std::optional<std::vector<std::uint8_t>> Resources::ReadFileBytes(const std::filesystem::path& file) {
    if (!IsWithinSizeLimit(file)) return std::nullopt;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!in) return std::nullopt;
    // The size is only a first guess: a file that changes meanwhile is still read to its end.
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    size_t chunk = error ? size_t{1} << 16 : static_cast<size_t>(size) + 1;
    std::vector<std::uint8_t> bytes;
    for (;;) {
        const size_t at = bytes.size();
        bytes.resize(at + chunk);
        const size_t got = std::fread(bytes.data() + at, 1, chunk, in.get());
        bytes.resize(at + got);
        if (got < chunk) break;
        chunk = std::max(chunk, size_t{1} << 16);
    }
    if (std::ferror(in.get())) return std::nullopt;
    return bytes;
}

std::string Resources::DisplayName(const std::filesystem::path& file) {
    // Files found under the root are named from it as they were joined; others by their real paths.
    const auto lexical = file.lexically_relative(TheResources().root);
    if (!lexical.empty() && *lexical.begin() != ".." && *lexical.begin() != ".") return lexical.generic_string();
    std::error_code error;
    const auto root = std::filesystem::weakly_canonical(TheResources().root, error);
    const auto full = std::filesystem::weakly_canonical(file, error);
    const auto relative = full.lexically_relative(root);
    if (error || relative.empty() || *relative.begin() == "..") return file.generic_string();
    return relative.generic_string();
}

}  // namespace engine
