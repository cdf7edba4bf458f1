#pragma once
// A text resource (csv, txt, json): the file's bytes as they are.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class TextAsset {
public:
    static constexpr std::array<std::string_view, 3> kExtensions{".csv", ".txt", ".json"};
    // The file's bytes as they are, less a leading UTF-8 byte-order mark.
    static std::shared_ptr<TextAsset> LoadFromFile(const std::filesystem::path& file);

    explicit TextAsset(std::string content) : text(std::move(content)) {}
    std::string text;
};

}  // namespace engine
