#pragma once
// A contact sheet of the generated 2D art: every sprite in a grid on the stage colour, scaled to fit its cell,
// with its name underneath, so the whole kit can be judged at a glance.
#include "tools/assetgen/sprites/Raster.h"

#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

struct SheetEntry {
    std::string name;
    const Image* image = nullptr;
};

// `font` may be empty or missing: the sheet is then drawn without names.
[[nodiscard]] Image MakeContactSheet(const std::vector<SheetEntry>& entries, const std::filesystem::path& font,
                                     const glm::vec4& background);

}  // namespace assetgen
