#pragma once
// What the screenshot and photo helpers share: which file names they accept, and how a PNG reaches the disk.
#include "engine/media/Texture.h"

#include <filesystem>
#include <string_view>

class PngFile {
public:
    // A name that stays in the folder it is joined to: no path separator, no NUL, not "." or "..". Otherwise one
    // error line from `operation` ("VexShot->SaveTexture") and false.
    static bool IsPlainName(std::string_view name, std::string_view operation);
    // The texture's PNG encoding written to `file`, replacing what was there. The bytes go to a file beside it
    // first and are moved over it at the end, so a write that fails half-way keeps the old picture. One error line
    // and false when it fails.
    static bool Write(const std::filesystem::path& file, const engine::Texture& texture, std::string_view operation);
    // Removes `file` when it is there and is not a folder.
    static void Delete(const std::filesystem::path& file);
};
