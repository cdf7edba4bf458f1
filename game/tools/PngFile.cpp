#include "game/tools/PngFile.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

bool PngFile::IsPlainName(std::string_view name, std::string_view operation) {
    const bool plain =
        name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos && name != "." && name != "..";
    if (!plain)
        engine::Log::Error("{}: file name [{}] is NOT a plain name; nothing written or deleted", operation,
                           std::string(name));
    return plain;
}

bool PngFile::Write(const fs::path& file, const engine::Texture& texture, std::string_view operation) {
    const std::vector<std::uint8_t> png = texture.EncodeToPNG();
    if (png.empty()) {
        engine::Log::Error("{}: can NOT write [{}]: the texture has no pixels to encode", operation, file.string());
        return false;
    }
    fs::path part = file;
    part += ".part";
    std::string reason;
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (out) out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (out) out.close();
        if (!out) reason = std::strerror(errno);
    }
    std::error_code error;
    if (reason.empty()) {
        fs::rename(part, file, error);
        if (error) reason = error.message();
    }
    if (reason.empty()) return true;
    fs::remove(part, error);
    engine::Log::Error("{}: can NOT write [{}]: {}", operation, file.string(), reason);
    return false;
}

void PngFile::Delete(const fs::path& file) {
    std::error_code error;
    // Looks at a link itself, not its target, so a link to a folder is removed as a link.
    const fs::file_status status = fs::symlink_status(file, error);
    if (error || !fs::exists(status) || fs::is_directory(status)) return;
    fs::remove(file, error);
}
