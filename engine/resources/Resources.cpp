#include "engine/resources/Resources.h"

#include <mutex>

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

}  // namespace

void Resources::SetRoot(const std::filesystem::path& root) {
    State().root = root;
    ClearCache();
}

const std::filesystem::path& Resources::Root() { return State().root; }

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

void Resources::ClearCache() { State().cache.clear(); }

std::shared_ptr<const void> Resources::FindCached(const CacheKey& key) {
    auto& cache = State().cache;
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : it->second;
}

void Resources::Store(const CacheKey& key, std::shared_ptr<const void> asset) { State().cache[key] = std::move(asset); }

}  // namespace engine
