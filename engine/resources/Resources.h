#pragma once
// The typed resource database: assets by path relative to the assets root, one cache entry per (type, path).
//
// An asset type T provides
//     static constexpr std::array kExtensions{".png", ...};                 // tried in order
//     static std::shared_ptr<T> LoadFromFile(const std::filesystem::path&); // nullptr (and one error line) on failure
// and Resources::Load<T>("icons/coin") finds "icons/coin.png" under the root, loads it once and shares it.
// A file over its kind's size limit is refused before it is read, and a load that failed is not tried again
// (nor reported again) until the root is set or the cache cleared.
#include "engine/core/Log.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class Resources {
public:
    // The folder every path is relative to. Clears the cache.
    static void SetRoot(const std::filesystem::path& root);
    [[nodiscard]] static const std::filesystem::path& Root();

    // The asset of type T at `path` (no extension), or nullptr when it is missing or cannot be read.
    // Paths are confined to the root: absolute paths, ".." and empty segments give nullptr.
    template <typename T>
    static std::shared_ptr<const T> Load(std::string_view path) {
        const auto key = CacheKey{std::type_index(typeid(T)), std::string(path)};
        if (auto cached = FindCached(key)) return std::static_pointer_cast<const T>(cached);
        if (HasFailed(key)) return nullptr;
        const auto file = FindFile(path, T::kExtensions);
        if (!file) return nullptr;
        std::shared_ptr<const T> asset = IsWithinSizeLimit(*file) ? T::LoadFromFile(*file) : nullptr;
        if (asset)
            Store(key, asset);
        else
            RememberFailure(key);
        return asset;
    }

    // The file under the root that `path` names with one of the extensions, if the path is allowed and the file exists.
    template <typename Extensions>
    static std::optional<std::filesystem::path> FindFile(std::string_view path, const Extensions& extensions) {
        const auto base = Resolve(path);
        if (!base) return std::nullopt;
        for (std::string_view ext : extensions) {
            auto candidate = *base;
            candidate += std::string(ext);
            if (IsConfinedFile(candidate, Root())) return candidate;
        }
        return std::nullopt;
    }

    // `path` joined to the root when it is a confined relative path ("a/b", no "..", no empty segment) whose real
    // path (links followed) stays inside the root's. A name too long for the file system or a link loop gives
    // nullopt and one error line.
    [[nodiscard]] static std::optional<std::filesystem::path> Resolve(std::string_view path);

    // True when `file` is a regular file whose real path lies inside `base`'s real path. A file that exists but
    // leads outside, a name too long or a link loop is false with one error line (none when `report` is false, for
    // callers that say it themselves); a missing file is false quietly.
    [[nodiscard]] static bool IsConfinedFile(const std::filesystem::path& file, const std::filesystem::path& base,
                                             bool report = true);

    // Drops every cached asset (those still held elsewhere live on). Also done when the Engine that was
    // current while assets were cached is destroyed, so that templates and models, whose prototypes hold
    // components, never outlive the engine they were made under.
    static void ClearCache();
    // Asset files read so far (each load that was not served from the cache): a frame that reads one pays for it.
    [[nodiscard]] static std::int64_t FilesRead();

    // How messages name a file: its path under the root ("scenes/Game.scene.json"), or the full path.
    [[nodiscard]] static std::string DisplayName(const std::filesystem::path& file);

    // The whole file in one read, or nullopt when it cannot be opened or read (callers say so themselves) or is
    // over its kind's size limit (that one error line is ours).
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& file);

    // The most bytes a file of this kind (by its extension: ".png", ".wav", ".json", ...) may have; a file over
    // it is refused before it is read.
    [[nodiscard]] static std::uintmax_t SizeLimit(const std::filesystem::path& file);
    // False (after one error line naming the file, its size and the limit) when `file` is over its limit. A file
    // whose size cannot be told passes: its reader says what is wrong.
    [[nodiscard]] static bool IsWithinSizeLimit(const std::filesystem::path& file);
    // That line, not logged, when `file` is over its limit.
    [[nodiscard]] static std::optional<std::string> SizeLimitFault(const std::filesystem::path& file);

private:
    using CacheKey = std::pair<std::type_index, std::string>;
    static std::shared_ptr<const void> FindCached(const CacheKey& key);
    static void Store(const CacheKey& key, std::shared_ptr<const void> asset);
    [[nodiscard]] static bool HasFailed(const CacheKey& key);
    static void RememberFailure(const CacheKey& key);
};

}  // namespace engine
