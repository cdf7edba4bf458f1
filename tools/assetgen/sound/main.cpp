// assetgen_sound: synthesises the game's sounds and music loops from a recipe file.
//
//   assetgen_sound --recipe content/recipes/sounds.json --out build/assets
//
// Writes "<out>/<name>.wav" for every entry; the same recipe gives the same bytes on every run. Exit 1 with one
// error line on a bad recipe or an unwritable file.
#include "tools/assetgen/sound/SoundRecipe.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "assetgen_sound: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path recipePath, outDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--recipe" && i + 1 < argc)
            recipePath = argv[++i];
        else if (arg == "--out" && i + 1 < argc)
            outDir = argv[++i];
        else
            return Fail("unknown argument '" + arg + "' (--recipe FILE --out DIR)");
    }
    if (recipePath.empty() || outDir.empty()) return Fail("--recipe and --out are required");

    std::ifstream in(recipePath, std::ios::binary);
    if (!in) return Fail("cannot read '" + recipePath.string() + "'");
    const nlohmann::json recipe = nlohmann::json::parse(in, nullptr, false);
    if (recipe.is_discarded()) return Fail(recipePath.string() + ": not valid JSON");

    std::vector<assetgen::RenderedSound> sounds;
    std::string error;
    if (!assetgen::RenderSoundRecipe(recipe, sounds, error)) return Fail(recipePath.string() + ": " + error);

    for (const auto& sound : sounds) {
        const std::filesystem::path file = outDir / (sound.name + ".wav");
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        const auto bytes = assetgen::EncodeWav(sound.buffer, sound.stereo);
        // Written beside the target and renamed, so the game never reads half a file.
        const std::filesystem::path temp = file.string() + ".tmp";
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) return Fail("cannot write '" + temp.string() + "'");
        std::filesystem::rename(temp, file, ec);
        if (ec) return Fail("cannot write '" + file.string() + "': " + ec.message());
    }
    return 0;
}
