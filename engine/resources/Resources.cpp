/*
 * Turns asset paths into files under one root folder, keeps loaded assets in a process-wide cache
 * and reads file bytes. Resolve checks the text of a path and IsConfinedFile takes a file already
 * found; both then ask Locate whether the real location, links followed, stays under the base.
 * Root and cache share one state, and the cache is emptied when the root changes or the engine
 * that held its guard ends.
 */
#include "engine/resources/Resources.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace engine {
namespace {

struct ResourceState {
    std::filesystem::path root = ".";
    // The type is part of the key, so one path loaded as two asset types has two entries.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> cache;
};

ResourceState& State() {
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

// Where the real path of `file` (links followed; a missing tail is taken as written) lies against `base`'s.
// `shown` is how messages name the path.
Where Locate(const std::filesystem::path& file, const std::filesystem::path& base, std::string_view shown,
             bool report = true) {
    const std::string& text = file.native();
    // PATH_MAX counts the terminating null and NAME_MAX does not, hence >= here and > for the
    // names below.
    if (text.size() >= PATH_MAX) {
        if (report) Log::Error("asset path '{}' is longer than the system allows; refused", Shorten(shown));
        return Where::Failed;
    }
    for (const auto& part : file)
        if (part.native().size() > NAME_MAX) {
            if (report) Log::Error("asset path '{}' has a name longer than the system allows; refused", Shorten(shown));
            return Where::Failed;
        }
    std::error_code error;
    // The base is resolved too, so a root that is itself reached through a link still matches its
    // own files.
    const auto realBase = std::filesystem::weakly_canonical(base, error);
    if (error) {
        if (report) Log::Error("assets folder '{}' cannot be used: {}", Shorten(base.native()), error.message());
        return Where::Failed;
    }
    const auto real = std::filesystem::weakly_canonical(file, error);
    if (error) {
        if (report) Log::Error("asset path '{}' cannot be followed: {}", Shorten(shown), error.message());
        return Where::Failed;
    }
    auto b = realBase.begin();
    auto r = real.begin();
    // Compares whole path components, not characters: with base /a/assets, the file
    // /a/assets-old/x differs at the second name and is Outside, though its text starts the same.
    // The base itself counts as Inside.
    for (; b != realBase.end(); ++b, ++r) {
        // A base ending in a separator yields an empty last component, which would match no real
        // name and put every file Outside.
        if (b->empty() && std::next(b) == realBase.end()) break;  // a trailing separator
        if (r == real.end() || *r != *b) return Where::Outside;
    }
    return Where::Inside;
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
    State().root = root;
    // Cached assets were loaded under the previous root, so they must not answer for paths under
    // the new one.
    ClearCache();
}

const std::filesystem::path& Resources::Root() {
    return State().root;
}

// Returns the joined path as written, not the link-resolved one, and does not require the file to
// exist.
std::optional<std::filesystem::path> Resources::Resolve(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return std::nullopt;
    std::filesystem::path joined = State().root;
    size_t start = 0;
    // The <= lets a trailing slash be seen: for "a/" the second round starts at 2, the size, finds
    // an empty segment and refuses the path. For "a/b" start ends at 4 and the loop stops.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        // These malformed paths are refused without a log line, unlike those that Locate turns
        // down.
        if (segment.empty() || segment == "." || segment == ".." || segment.find('\\') != std::string_view::npos ||
            segment.find(':') != std::string_view::npos || segment.find('\0') != std::string_view::npos)
            return std::nullopt;
        joined /= std::string(segment);
        start = end + 1;
    }
    // The segment checks see only text; a link inside the root can still lead elsewhere, which
    // this catches.
    switch (Locate(joined, State().root, path)) {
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
    auto released = std::move(State().cache);
    // A moved-from map has no guaranteed content, so it is emptied explicitly before the assets
    // go.
    State().cache.clear();
    released.clear();
}

std::shared_ptr<const void> Resources::FindCached(const CacheKey& key) {
    auto& cache = State().cache;
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : it->second;
}

void Resources::Store(const CacheKey& key, std::shared_ptr<const void> asset) {
    // Requested for its effect alone: the guard ties the cache to the current engine. Without an
    // engine the asset is still stored and stays until ClearCache or SetRoot.
    if (Engine::HasCurrent()) Engine::Current().GetSubsystem<CacheGuard>();
    State().cache[key] = std::move(asset);
}

std::optional<std::vector<std::uint8_t>> Resources::ReadFileBytes(const std::filesystem::path& file) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!in) return std::nullopt;
    // The size is only a first guess: a file that changes meanwhile is still read to its end.
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // One byte more than the size makes the first read fall short and end the loop: 100 bytes are
    // read with a chunk of 101. An empty file gives an empty vector, not nullopt.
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
    // A short read means either the end or a failure; on failure the bytes read so far are
    // dropped.
    if (std::ferror(in.get())) return std::nullopt;
    return bytes;
}

std::string Resources::DisplayName(const std::filesystem::path& file) {
    std::error_code error;
    const auto root = std::filesystem::weakly_canonical(State().root, error);
    const auto full = std::filesystem::weakly_canonical(file, error);
    const auto relative = full.lexically_relative(root);
    // A file outside the root, whose relative path starts with "..", is shown as it was given.
    if (error || relative.empty() || *relative.begin() == "..") return file.generic_string();
    return relative.generic_string();
}

}  // namespace engine
