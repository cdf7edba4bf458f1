// assetgen-models: writes the game's 3D art from the recipes.
//
//     encore_assetgen_models RECIPES_DIR ASSETS_DIR
//
// RECIPES_DIR holds figures.json (dancers and teacher), garments.json (outfits and shoes), clips.json (every
// clip) and sets.json (stage sets and the coin). Everything is computed; the same recipes give the same bytes.
#include "Body.h"
#include "Clips.h"
#include "Garments.h"
#include "GltfOut.h"
#include "Sets.h"
#include "Skeleton.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// Each figure with her outfit and shoes stays within this many triangles; each stage set within kSetBudget.
constexpr size_t kFigureBudget = 4000;
// Checked only for sets marked as a stage; for other sets the count is just printed.
constexpr size_t kSetBudget = 5000;

// Parses with comments allowed, and turns a parse error into a runtime_error that names the file,
// which the library's own message does not.
nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    try {
        return nlohmann::json::parse(in, nullptr, true, true);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
}

// Name, skin and hair are required and throw when missing. Everything else has a default, so a
// `shape` need list only the measures that differ from 1.
Look ReadLook(const nlohmann::json& j) {
    Look look;
    look.name = j.at("name").get<std::string>();
    look.height = j.value("height", 1.0f);
    if (j.contains("shape")) {
        const auto& s = j["shape"];
        look.shape.hips = s.value("hips", 1.0f);
        look.shape.waist = s.value("waist", 1.0f);
        look.shape.bust = s.value("bust", 1.0f);
        look.shape.shoulders = s.value("shoulders", 1.0f);
        look.shape.limbs = s.value("limbs", 1.0f);
        look.shape.head = s.value("head", 1.0f);
    }
    look.skin = Hex(j.at("skin").get<std::string>());
    look.hair = Hex(j.at("hair").get<std::string>());
    look.hairAccent = Hex(j.value("hairAccent", "#FF5FA2"));
    look.hairStyle = j.value("hairStyle", "ponytail");
    look.eyes = Hex(j.value("eyes", "#3A2346"));
    look.lips = Hex(j.value("lips", "#D94C7A"));
    look.brows = Hex(j.value("brows", "#3B2418"));
    return look;
}

Shape Widest(const std::vector<Look>& looks) {
    Shape s{0, 0, 0, 0, 0, 0};
    for (const Look& l : looks) {
        s.hips = std::max(s.hips, l.shape.hips);
        s.waist = std::max(s.waist, l.shape.waist);
        s.bust = std::max(s.bust, l.shape.bust);
        s.shoulders = std::max(s.shoulders, l.shape.shoulders);
        s.limbs = std::max(s.limbs, l.shape.limbs);
        s.head = std::max(s.head, l.shape.head);
    }
    return s;
}

// Writes the models under the assets directory, and keeps the run's tally: how many were written, and whether
// every one was written and kept within its budget.
struct ModelWriter {
    const fs::path& out;
    const Skeleton& skeleton;
    int written = 0;
    bool ok = true;

    void Write(const fs::path& file, const GltfContent& content) {
        if (WriteGlb(out / file, skeleton, content))
            ++written;
        else
            ok = false;
    }
};

// Outfits and shoes, each its own file named after the item; the items are kept for the dancers' budgets.
std::map<std::string, MeshData> WriteGarments(ModelWriter& writer, const Shape& fit, const nlohmann::json& garments) {
    std::map<std::string, MeshData> items;
    for (const auto& [name, recipe] : garments.at("outfits").items())
        items[name] = BuildOutfit(writer.skeleton, fit, name, recipe);
    for (const auto& [name, recipe] : garments.at("shoes").items())
        items[name] = BuildShoes(writer.skeleton, fit, name, recipe);
    for (const auto& [name, mesh] : items) {
        GltfContent content;
        content.skeleton = true;
        content.skinned.push_back(mesh);
        writer.Write(name + ".glb", content);
    }
    return items;
}

// The triangles of `body` in the heaviest outfit with the heaviest shoes.
size_t HeaviestDressed(const MeshData& body, const std::map<std::string, MeshData>& items) {
    size_t worst = 0;
    for (const auto& [name, mesh] : items) {
        if (name.rfind("shoes", 0) == 0) continue;
        for (const auto& [shoeName, shoeMesh] : items)
            if (shoeName.rfind("shoes", 0) == 0)
                worst = std::max(worst, body.Triangles() + mesh.Triangles() + shoeMesh.Triangles());
    }
    return worst;
}

// The dancers: body only; PlayerDress puts on the outfit and shoes. Each must stay within the figure budget in
// whatever she wears.
void WriteDancers(ModelWriter& writer, const nlohmann::json& recipes, const std::vector<Look>& dancers,
                  const std::map<std::string, MeshData>& items) {
    size_t i = 0;
    for (const auto& j : recipes) {
        const Look& look = dancers[i++];
        GltfContent content;
        content.skeleton = true;
        content.rootScale = look.height;
        MeshData body = BuildBody(writer.skeleton, look);
        body.name = "Body";
        const std::string suit = j.value("suit", "suit_000_01"), shoes = j.value("shoes", "shoes_000_01");
        const size_t worst = HeaviestDressed(body, items);
        std::cout << "assetgen: " << look.name << " " << body.Triangles() << " triangles, " << worst
                  << " with her heaviest outfit and shoes (defaults " << suit << ", " << shoes << ")\n";
        if (worst > kFigureBudget) {
            std::cerr << "assetgen: " << look.name << " dressed is " << worst << " triangles, over " << kFigureBudget
                      << "\n";
            writer.ok = false;
        }
        content.skinned.push_back(body);
        writer.Write(fs::path("models") / (look.name + ".glb"), content);
    }
}

// The teacher wears her own clothes, built into her model.
void WriteTeacher(ModelWriter& writer, const nlohmann::json& j) {
    const Look look = ReadLook(j);
    GltfContent content;
    content.skeleton = true;
    content.rootScale = look.height;
    MeshData body = BuildBody(writer.skeleton, look);
    body.name = "Body";
    MeshData outfit = BuildOutfit(writer.skeleton, look.shape, "Outfit", j.at("outfit"));
    MeshData shoes = BuildShoes(writer.skeleton, look.shape, "Shoes", j.at("shoes"));
    std::cout << "assetgen: " << look.name << " " << body.Triangles() + outfit.Triangles() + shoes.Triangles()
              << " triangles dressed\n";
    content.skinned = {body, outfit, shoes};
    writer.Write(fs::path("models") / (look.name + ".glb"), content);
}

// Every clip in one file that the controllers of dancers and teacher share.
void WriteClips(ModelWriter& writer, const nlohmann::json& clipsRecipe) {
    GltfContent content;
    content.skeleton = true;
    content.clips = BuildClips(writer.skeleton, clipsRecipe);
    std::cout << "assetgen: " << content.clips.size() << " clips\n";
    writer.Write(fs::path("anim") / "DancerClips.glb", content);
}

// Stage sets and the coin; each stage set within the set budget.
void WriteSets(ModelWriter& writer, const nlohmann::json& sets) {
    for (const SetModel& set : BuildSets(sets)) {
        GltfContent content;
        content.statics = set.nodes;
        size_t triangles = 0;
        for (const StaticNode& n : set.nodes) triangles += n.mesh.Triangles();
        std::cout << "assetgen: " << set.name << " " << triangles << " triangles\n";
        if (set.isStage && triangles > kSetBudget) {
            std::cerr << "assetgen: " << set.name << " is " << triangles << " triangles, over " << kSetBudget << "\n";
            writer.ok = false;
        }
        writer.Write(fs::path("models") / (set.name + ".glb"), content);
    }
}

int Run(const fs::path& recipes, const fs::path& out) {
    const auto started = std::chrono::steady_clock::now();
    const Skeleton skeleton;
    // Every recipe is read before anything is written: one that does not parse leaves the assets as they were.
    const nlohmann::json figures = ReadJson(recipes / "figures.json");
    const nlohmann::json garments = ReadJson(recipes / "garments.json");
    const nlohmann::json clipsRecipe = ReadJson(recipes / "clips.json");
    const nlohmann::json sets = ReadJson(recipes / "sets.json");
    ModelWriter writer{out, skeleton};

    std::vector<Look> dancers;
    for (const auto& j : figures.at("dancers")) dancers.push_back(ReadLook(j));
    // The garments are cut to fit the widest of the dancers.
    const std::map<std::string, MeshData> items = WriteGarments(writer, Widest(dancers), garments);
    WriteDancers(writer, figures.at("dancers"), dancers, items);
    WriteTeacher(writer, figures.at("teacher"));
    WriteClips(writer, clipsRecipe);
    WriteSets(writer, sets);

    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    std::cout << "assetgen: wrote " << writer.written << " models in " << ms << " ms\n";
    return writer.ok ? 0 : 1;
}

}  // namespace

// Exit codes: 0 for success, 1 for an error or an exceeded budget, 2 for a wrong number of
// arguments.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: encore_assetgen_models RECIPES_DIR ASSETS_DIR\n";
        return 2;
    }
    try {
        return Run(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "assetgen: " << e.what() << "\n";
        return 1;
    }
}
