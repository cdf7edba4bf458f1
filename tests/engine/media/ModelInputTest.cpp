// Hostile and damaged glTF files: each is one error line and no model, never a read outside a buffer, an
// allocation far beyond the file's size, or a file outside the assets folder.
#include "engine/core/Engine.h"
#include "engine/media/MediaComponents.h"
#include "engine/media/Model.h"
#include "engine/resources/Resources.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

using namespace engine;

namespace {

const std::filesystem::path kRepro = std::filesystem::path(ENCORE_TEST_FIXTURES) / "repro";

// One triangle whose positions come from `uri` (36 bytes of floats).
std::string TriangleWithBuffer(const std::string& uri) {
    nlohmann::json j = {
        {"asset", {{"version", "2.0"}}},
        {"buffers", {{{"byteLength", 36}, {"uri", uri}}}},
        {"bufferViews", {{{"buffer", 0}, {"byteLength", 36}}}},
        {"accessors",
         {{{"bufferView", 0},
           {"componentType", 5126},
           {"type", "VEC3"},
           {"count", 3},
           {"min", {0, 0, 0}},
           {"max", {1, 1, 0}}}}},
        {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}}}}}}}}},
        {"nodes", {{{"name", "tri"}, {"mesh", 0}}}},
    };
    return j.dump();
}

void WriteTriangleBuffer(const std::filesystem::path& file) {
    const float v[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(v), sizeof v);
}

class ModelInputTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterMediaComponents();
        root = dir.Path() / "assets";
        std::filesystem::create_directories(root / "models");
        Resources::SetRoot(root);
    }
    void TearDown() override { Resources::SetRoot("."); }

    // Loads "models/<name>" and expects no model and exactly one error line.
    void ExpectRefused(const std::string& name) {
        Resources::ClearCache();
        LogCapture log;
        EXPECT_FALSE(Resources::Load<Model>("models/" + name));
        EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    }

    fixture::TempDir dir;
    std::filesystem::path root;
    Engine engine;
};

TEST_F(ModelInputTest, OffsetsCountsAndIndicesFromTheFileAreChecked) {
    // Negative and wrapping offsets, a sparse count of two billion, NaN indices.
    for (const char* file : {"gltf_sparse_negative_offset", "gltf_accessor_offset_wrap", "gltf_view_offset_wrap",
                             "gltf_sparse_huge_count", "gltf_float_indices_nan"}) {
        SCOPED_TRACE(file);
        std::filesystem::copy_file(kRepro / (std::string(file) + ".gltf"),
                                   root / "models" / (std::string(file) + ".gltf"));
        ExpectRefused(file);
    }
}

TEST_F(ModelInputTest, DeepChainsAreRefusedWithoutExhaustingMemory) {
    nlohmann::json nodes = nlohmann::json::array();
    const int n = 20000;
    for (int i = 0; i < n - 1; ++i) nodes.push_back({{"name", "node" + std::to_string(i)}, {"children", {i + 1}}});
    nodes.push_back({{"name", "leaf"}});
    std::ofstream(root / "models" / "chain.gltf") << nlohmann::json{{"asset", {{"version", "2.0"}}}, {"nodes", nodes}};
    ExpectRefused("chain");

    // A chain as deep as real rigs still loads.
    nodes = nlohmann::json::array();
    for (int i = 0; i < 40; ++i) nodes.push_back({{"name", "bone" + std::to_string(i)}, {"children", {i + 1}}});
    nodes.push_back({{"name", "tip"}});
    std::ofstream(root / "models" / "rig.gltf") << nlohmann::json{{"asset", {{"version", "2.0"}}}, {"nodes", nodes}};
    auto rig = Resources::Load<Model>("models/rig");
    ASSERT_TRUE(rig);
    EXPECT_TRUE(rig->Root().GetNode().Find("bone0/bone1/bone2"));
}

TEST_F(ModelInputTest, BuffersAreReadOnlyFromInsideTheAssetsFolder) {
    // Inside the folder (beside the model, or one folder up but still inside): loads.
    WriteTriangleBuffer(root / "models" / "tri.bin");
    std::filesystem::create_directories(root / "shared");
    WriteTriangleBuffer(root / "shared" / "tri.bin");
    std::ofstream(root / "models" / "beside.gltf") << TriangleWithBuffer("tri.bin");
    std::ofstream(root / "models" / "up.gltf") << TriangleWithBuffer("../shared/tri.bin");
    EXPECT_TRUE(Resources::Load<Model>("models/beside"));
    EXPECT_TRUE(Resources::Load<Model>("models/up"));

    // Outside it, by name or through a link: refused, though the file is there.
    std::filesystem::create_directories(dir.Path() / "outside");
    WriteTriangleBuffer(dir.Path() / "outside" / "secret.bin");
    std::filesystem::create_symlink(dir.Path() / "outside" / "secret.bin", root / "models" / "link.bin");
    std::ofstream(root / "models" / "escape.gltf") << TriangleWithBuffer("../../outside/secret.bin");
    std::ofstream(root / "models" / "absolute.gltf")
        << TriangleWithBuffer((dir.Path() / "outside" / "secret.bin").string());
    std::ofstream(root / "models" / "linked.gltf") << TriangleWithBuffer("link.bin");
    for (const char* name : {"escape", "absolute", "linked"}) {
        SCOPED_TRACE(name);
        Resources::ClearCache();
        LogCapture log;
        EXPECT_FALSE(Resources::Load<Model>(std::string("models/") + name));
        const auto errors = log.Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        // Named for what it is: there, but outside.
        EXPECT_TRUE(errors[0].starts_with("models/" + std::string(name) + ".gltf: ")) << errors[0];
        EXPECT_NE(errors[0].find("outside the assets folder"), std::string::npos) << errors[0];
        EXPECT_EQ(errors[0].find("File not found"), std::string::npos) << errors[0];
    }
}

// An image file that is missing does not stop the model, but it is said; one that is not a PNG refuses it.
TEST_F(ModelInputTest, ImageFilesMissingAreWarnedAndNotPngRefused) {
    WriteTriangleBuffer(root / "models" / "tri.bin");
    std::ofstream(root / "models" / "notpng.png") << "GIF89a not a png";
    const auto write = [&](const char* image) {
        auto gltf = nlohmann::json::parse(TriangleWithBuffer("tri.bin"));
        gltf["images"] = {{{"uri", image}}};
        std::ofstream(root / "models" / "pictured.gltf") << gltf.dump();
        Resources::ClearCache();
    };
    {
        write("missing.png");
        LogCapture log;
        EXPECT_TRUE(Resources::Load<Model>("models/pictured"));
        const auto warnings = log.Texts(LogLevel::Warning);
        ASSERT_FALSE(warnings.empty());
        EXPECT_EQ(warnings[0], "models/pictured.gltf: File not found : missing.png");
    }
    {
        write("notpng.png");
        LogCapture log;
        EXPECT_FALSE(Resources::Load<Model>("models/pictured"));
        EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"models/pictured.gltf: image '' is not a PNG"});
    }
}

}  // namespace
