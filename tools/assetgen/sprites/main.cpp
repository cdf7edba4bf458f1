// assetgen_sprites: paints the game's 2D art from a recipe file.
//
//   assetgen_sprites --recipe content/recipes/sprites.json --out build/assets [--sheet art/ui-sheet.png]
//                    [--font DejaVuSans.ttf]
//
// Writes "<out>/<name>.png" for every sprite and "<out>/<name>.sprite.json" beside the nine-sliced ones. The same
// recipe gives the same bytes on every run. Exit 1 with one error line on a bad recipe or an unwritable file.
#include "tools/assetgen/sprites/ContactSheet.h"
#include "tools/assetgen/sprites/SpriteRecipe.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "assetgen_sprites: %s\n", message.c_str());
    return 1;
}

bool WriteText(const std::filesystem::path& file, const std::string& text, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) error = "cannot write '" + file.string() + "'";
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path recipePath, outDir, sheetPath, fontPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--recipe" && hasValue)
            recipePath = argv[++i];
        else if (arg == "--out" && hasValue)
            outDir = argv[++i];
        else if (arg == "--sheet" && hasValue)
            sheetPath = argv[++i];
        else if (arg == "--font" && hasValue)
            fontPath = argv[++i];
        else
            return Fail("unknown argument '" + arg + "' (--recipe FILE --out DIR [--sheet FILE] [--font FILE])");
    }
    if (recipePath.empty() || outDir.empty()) return Fail("--recipe and --out are required");

    std::ifstream in(recipePath, std::ios::binary);
    if (!in) return Fail("cannot read '" + recipePath.string() + "'");
    const nlohmann::json recipeFile = nlohmann::json::parse(in, nullptr, false);
    if (recipeFile.is_discarded()) return Fail(recipePath.string() + ": not valid JSON");

    assetgen::Palette palette;
    std::vector<assetgen::SpriteRecipe> recipes;
    std::string error;
    if (!assetgen::ReadSpriteRecipes(recipeFile, palette, recipes, error))
        return Fail(recipePath.string() + ": " + error);

    std::vector<assetgen::Image> images;
    images.reserve(recipes.size());
    for (const auto& recipe : recipes) {
        images.emplace_back(recipe.width, recipe.height);
        if (!assetgen::PaintSprite(recipe, palette, images.back(), error))
            return Fail(recipePath.string() + ": " + error);
        const std::filesystem::path png = outDir / (recipe.name + ".png");
        if (!images.back().WritePng(png, error)) return Fail(error);
        const std::filesystem::path sidecar = outDir / (recipe.name + ".sprite.json");
        if (recipe.border) {
            if (!WriteText(sidecar, assetgen::SidecarJson(recipe), error)) return Fail(error);
        } else {
            std::error_code ec;
            std::filesystem::remove(sidecar, ec);  // a sprite that stopped stretching loses its old sidecar
        }
    }

    if (!sheetPath.empty()) {
        std::vector<assetgen::SheetEntry> entries;
        for (size_t i = 0; i < recipes.size(); ++i) entries.push_back({recipes[i].name, &images[i]});
        glm::vec4 stage(0.106f, 0.063f, 0.188f, 1.0f);
        if (const auto found = palette.find("stage"); found != palette.end()) stage = found->second;
        const assetgen::Image sheet = assetgen::MakeContactSheet(entries, fontPath, stage);
        if (!sheet.WritePng(sheetPath, error)) return Fail(error);
    }
    return 0;
}
