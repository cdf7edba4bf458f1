// assetgen_sprites: paints the game's 2D art from a recipe file.
//
//   assetgen_sprites --recipe content/recipes/sprites.json [--icons content/recipes/icons.json
//                    [--models build/assets]] --out build/assets [--sheet art/ui-sheet.png] [--font DejaVuSans.ttf]
//
// --models is where the built 3D art is: the move and item icons are drawn from it when it is there.
//
// Writes "<out>/<name>.png" for every sprite and "<out>/<name>.sprite.json" beside the nine-sliced ones and those
// drawn within an outline (a sprite whose transparent corners are worth leaving out). The same
// recipe gives the same bytes on every run. Exit 1 with one error line on a bad recipe or an unwritable file.
#include "tools/assetgen/sprites/ContactSheet.h"
#include "tools/assetgen/sprites/Icons.h"
#include "tools/assetgen/sprites/Outline.h"
#include "tools/assetgen/sprites/SpriteRecipe.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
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

bool ReadJson(const std::filesystem::path& file, nlohmann::json& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read '" + file.string() + "'";
        return false;
    }
    out = nlohmann::json::parse(in, nullptr, false);
    if (out.is_discarded()) error = file.string() + ": not valid JSON";
    return !out.is_discarded();
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path recipePath, iconsPath, modelsRoot, outDir, sheetPath, fontPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--recipe" && hasValue)
            recipePath = argv[++i];
        else if (arg == "--icons" && hasValue)
            iconsPath = argv[++i];
        else if (arg == "--models" && hasValue)
            modelsRoot = argv[++i];
        else if (arg == "--out" && hasValue)
            outDir = argv[++i];
        else if (arg == "--sheet" && hasValue)
            sheetPath = argv[++i];
        else if (arg == "--font" && hasValue)
            fontPath = argv[++i];
        else
            return Fail("unknown argument '" + arg +
                        "' (--recipe FILE [--icons FILE [--models DIR]] --out DIR [--sheet FILE] [--font FILE])");
    }
    if (recipePath.empty() || outDir.empty()) return Fail("--recipe and --out are required");

    std::string error;
    nlohmann::json recipeFile, iconsFile;
    if (!ReadJson(recipePath, recipeFile, error) || (!iconsPath.empty() && !ReadJson(iconsPath, iconsFile, error)))
        return Fail(error);

    assetgen::Palette palette;
    std::vector<assetgen::SpriteRecipe> recipes;
    if (!assetgen::ReadSpriteRecipes(recipeFile, palette, recipes, error))
        return Fail(recipePath.string() + ": " + error);
    std::vector<std::string> notes;
    if (!iconsPath.empty() && !assetgen::ExpandIconRecipes(iconsFile, modelsRoot, recipes, notes, error))
        return Fail(iconsPath.string() + ": " + error);
    for (const std::string& note : notes) std::printf("assetgen_sprites: %s\n", note.c_str());

    std::vector<assetgen::Image> images;
    for (const auto& recipe : recipes) images.emplace_back(recipe.width, recipe.height);
    // Sprites are painted side by side, each into its own image, so the bytes do not depend on the threads.
    std::vector<std::string> errors(recipes.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> painters(std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 16));
    for (std::thread& painter : painters)
        painter = std::thread([&] {
            for (size_t i = next++; i < recipes.size(); i = next++)
                assetgen::PaintSprite(recipes[i], palette, images[i], errors[i]);
        });
    for (std::thread& painter : painters) painter.join();
    for (size_t i = 0; i < recipes.size(); ++i) {
        const auto& recipe = recipes[i];
        if (!errors[i].empty()) return Fail(recipePath.string() + ": " + errors[i]);
        const std::filesystem::path png = outDir / (recipe.name + ".png");
        if (!images[i].WritePng(png, error)) return Fail(error);
        const std::filesystem::path sidecar = outDir / (recipe.name + ".sprite.json");
        const assetgen::Image& image = images[i];
        // The 8-bit alpha the PNG will hold: a pixel shows when it is above zero there.
        const std::vector<glm::vec2> outline = assetgen::VisibleOutline(
            image.Width(), image.Height(),
            [&](int x, int y) { return image.At(x, image.Height() - 1 - y).a * 255.0f >= 0.5f; });
        if (recipe.border || !outline.empty()) {
            if (!WriteText(sidecar, assetgen::SidecarJson(recipe, outline), error)) return Fail(error);
        } else {
            std::error_code ec;
            std::filesystem::remove(sidecar, ec);  // a sprite that needs none any more loses its old sidecar
        }
    }

    if (!sheetPath.empty()) {
        std::vector<assetgen::SheetEntry> entries;
        // The unlock panel's copies of the move icons would only repeat them on the sheet.
        for (size_t i = 0; i < recipes.size(); ++i)
            if (recipes[i].name.rfind("Pose ", 0) != 0) entries.push_back({recipes[i].name, &images[i]});
        glm::vec4 stage(0.106f, 0.063f, 0.188f, 1.0f);
        if (const auto found = palette.find("stage"); found != palette.end()) stage = found->second;
        const assetgen::Image sheet = assetgen::MakeContactSheet(entries, fontPath, stage);
        if (!sheet.WritePng(sheetPath, error)) return Fail(error);
    }
    return 0;
}
