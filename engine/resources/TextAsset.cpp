#include "engine/resources/TextAsset.h"

#include "engine/core/Log.h"

#include <fstream>
#include <sstream>

namespace engine {

std::shared_ptr<TextAsset> TextAsset::LoadFromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("cannot read text asset {}", file.string());
        return nullptr;
    }
    std::ostringstream content;
    content << in.rdbuf();
    return std::make_shared<TextAsset>(content.str());
}

}  // namespace engine
