#include "engine/resources/TextAsset.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

#include <fstream>
#include <sstream>
#include <string_view>

namespace engine {
namespace {
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
}  // namespace

std::shared_ptr<TextAsset> TextAsset::LoadFromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::FileFault(LogLevel::Error, Resources::DisplayName(file), "", "cannot be read");
        return nullptr;
    }
    std::ostringstream content;
    content << in.rdbuf();
    std::string text = content.str();
    // Editors that save UTF-8 with a byte-order mark put it in front of the first field or key; it is not text.
    if (text.starts_with(kUtf8Bom)) text.erase(0, kUtf8Bom.size());
    return std::make_shared<TextAsset>(std::move(text));
}

}  // namespace engine
