#include "engine/resources/Resources.h"

#include "engine/core/Engine.h"

namespace engine {
namespace {

struct ResourceState {
    std::filesystem::path root = ".";
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> cache;
};

ResourceState& State() {
    static ResourceState state;
    return state;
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
    ClearCache();
}

const std::filesystem::path& Resources::Root() {
    return State().root;
}

std::optional<std::filesystem::path> Resources::Resolve(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return std::nullopt;
    std::filesystem::path joined = State().root;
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
    return joined;
}

void Resources::ClearCache() {
    // Assets are released after the cache is empty, so a destructor that loads something finds a sound map.
    auto released = std::move(State().cache);
    State().cache.clear();
    released.clear();
}

std::shared_ptr<const void> Resources::FindCached(const CacheKey& key) {
    auto& cache = State().cache;
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : it->second;
}

void Resources::Store(const CacheKey& key, std::shared_ptr<const void> asset) {
    if (Engine::HasCurrent()) Engine::Current().GetSubsystem<CacheGuard>();
    State().cache[key] = std::move(asset);
}

std::string Resources::DisplayName(const std::filesystem::path& file) {
    std::error_code error;
    const auto root = std::filesystem::weakly_canonical(State().root, error);
    const auto full = std::filesystem::weakly_canonical(file, error);
    const auto relative = full.lexically_relative(root);
    if (error || relative.empty() || *relative.begin() == "..") return file.generic_string();
    return relative.generic_string();
}

}  // namespace engine
