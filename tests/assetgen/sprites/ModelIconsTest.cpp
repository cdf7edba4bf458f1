// Icons drawn from built 3D art: a move from its clip at its most telling frame, an item from its model worn by
// the dancer, in the item's own colour. The fixture is a two-bone figure written here as glTF.
#include "tools/assetgen/sprites/Icons.h"

#include <gtest/gtest.h>
#include <tiny_gltf.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace assetgen {
namespace {

namespace fs = std::filesystem;

// Appends raw floats or shorts to buffer 0 and makes an accessor over them.
template <typename T>
int AddAccessor(tinygltf::Model& m, const std::vector<T>& values, int type, int componentType, int count) {
    auto& data = m.buffers[0].data;
    while (data.size() % 4) data.push_back(0);
    const size_t offset = data.size();
    data.resize(offset + values.size() * sizeof(T));
    std::memcpy(data.data() + offset, values.data(), values.size() * sizeof(T));
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = offset;
    view.byteLength = values.size() * sizeof(T);
    m.bufferViews.push_back(view);
    tinygltf::Accessor a;
    a.bufferView = static_cast<int>(m.bufferViews.size()) - 1;
    a.type = type;
    a.componentType = componentType;
    a.count = static_cast<size_t>(count);
    if (type == TINYGLTF_TYPE_VEC3 && std::is_same_v<T, float>) {
        a.minValues = {-10, -10, -10};
        a.maxValues = {10, 10, 10};
    }
    m.accessors.push_back(a);
    return static_cast<int>(m.accessors.size()) - 1;
}

// Quads in the XY plane: {x0, y0, x1, y1, joint}; a colour for the material.
tinygltf::Model Figure(const std::vector<std::array<float, 5>>& quads, const std::vector<double>& colour,
                       bool withClip) {
    tinygltf::Model m;
    m.buffers.resize(1);
    m.asset.version = "2.0";
    auto node = [&](const std::string& name, std::vector<double> t, std::vector<int> children) {
        tinygltf::Node n;
        n.name = name;
        n.translation = std::move(t);
        n.children = std::move(children);
        m.nodes.push_back(n);
    };
    node("Bip001", {0, 0, 0}, {1});
    node("Bip001 Spine", {0, 0, 0}, {2});
    node("Bip001 L UpperArm", {0, 1, 0}, {});
    std::vector<float> pos;
    std::vector<uint16_t> joints;
    std::vector<float> weights;
    std::vector<uint16_t> index;
    for (const auto& q : quads) {
        const uint16_t base = static_cast<uint16_t>(pos.size() / 3);
        for (auto [x, y] :
             {std::pair{q[0], q[1]}, std::pair{q[2], q[1]}, std::pair{q[2], q[3]}, std::pair{q[0], q[3]}}) {
            pos.insert(pos.end(), {x, y, 0.0f});
            joints.insert(joints.end(), {static_cast<uint16_t>(q[4]), 0, 0, 0});
            weights.insert(weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
        }
        index.insert(index.end(), {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2), base,
                                   static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)});
    }
    const int count = static_cast<int>(pos.size() / 3);
    tinygltf::Primitive prim;
    prim.attributes["POSITION"] = AddAccessor(m, pos, TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT, count);
    prim.attributes["JOINTS_0"] =
        AddAccessor(m, joints, TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, count);
    prim.attributes["WEIGHTS_0"] = AddAccessor(m, weights, TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_FLOAT, count);
    prim.indices = AddAccessor(m, index, TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                               static_cast<int>(index.size()));
    prim.material = 0;
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    tinygltf::Material mat;
    mat.pbrMetallicRoughness.baseColorFactor = colour;
    m.materials.push_back(mat);
    tinygltf::Mesh mesh;
    mesh.primitives.push_back(prim);
    m.meshes.push_back(mesh);
    tinygltf::Skin skin;
    skin.joints = {1, 2};
    const std::vector<float> ibm = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,  0, 1,
                                    1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
    skin.inverseBindMatrices = AddAccessor(m, ibm, TINYGLTF_TYPE_MAT4, TINYGLTF_COMPONENT_TYPE_FLOAT, 2);
    m.skins.push_back(skin);
    tinygltf::Node meshNode;
    meshNode.name = "Mesh";
    meshNode.mesh = 0;
    meshNode.skin = 0;
    m.nodes.push_back(meshNode);
    m.nodes[0].children.push_back(3);
    if (withClip) {
        // Move 1 raises the arm from straight up to out to the side (a quarter turn about the view axis).
        tinygltf::Animation anim;
        anim.name = "1";
        tinygltf::AnimationSampler s;
        s.input =
            AddAccessor(m, std::vector<float>{0.0f, 1.0f}, TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_FLOAT, 2);
        m.accessors[static_cast<size_t>(s.input)].minValues = {0.0};
        m.accessors[static_cast<size_t>(s.input)].maxValues = {1.0};
        const float h = std::sqrt(0.5f);
        s.output = AddAccessor(m, std::vector<float>{0, 0, 0, 1, 0, 0, h, h}, TINYGLTF_TYPE_VEC4,
                               TINYGLTF_COMPONENT_TYPE_FLOAT, 2);
        s.interpolation = "LINEAR";
        anim.samplers.push_back(s);
        tinygltf::AnimationChannel ch;
        ch.sampler = 0;
        ch.target_node = 2;
        ch.target_path = "rotation";
        anim.channels.push_back(ch);
        m.animations.push_back(anim);
    }
    tinygltf::Scene scene;
    scene.nodes = {0};
    m.scenes.push_back(scene);
    m.defaultScene = 0;
    return m;
}

void Write(const tinygltf::Model& m, const fs::path& file) {
    fs::create_directories(file.parent_path());
    tinygltf::TinyGLTF writer;
    ASSERT_TRUE(writer.WriteGltfSceneToFile(&m, file.string(), true, true, false, true)) << file;
}

struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};

Box Opaque(const Image& image) {
    Box b;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (image.At(x, y).a > 0.5f)
                b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
    return b;
}

TEST(ModelIcons, AMoveIsDrawnFromItsClipAndAnItemFromItsModelInItsColour) {
    const fs::path root = fs::temp_directory_path() / ("encore-model-icons-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // A body from the floor to 1 m, and an arm above it on its own bone.
    const std::vector<std::array<float, 5>> body = {{-0.1f, 0.0f, 0.1f, 1.0f, 0}, {-0.04f, 1.0f, 0.04f, 1.9f, 1}};
    Write(Figure(body, {1, 1, 1, 1}, false), root / "models" / "player1.glb");
    Write(Figure(body, {1, 1, 1, 1}, true), root / "anim" / "DancerClips.glb");
    Write(Figure({{-0.12f, 0.3f, 0.12f, 0.7f, 0}}, {1, 0, 0, 1}, false), root / "suit_test.glb");

    const auto recipe = nlohmann::json::parse(R"({
      "plates": {
        "list": {"size": [64, 64], "frame": [0, 0, 64, 64], "maxScale": 1000, "layers": [{"shape": "figure", "fill": "#FFFFFF"}]},
        "slot": {"size": [64, 64], "frame": [0, 0, 64, 64], "layers": [{"shape": "figure", "fill": "#FFFFFF"}]},
        "item": {"size": [64, 64], "frame": [0, 0, 64, 64], "layers": [{"shape": "garment", "fill": "item"}]}},
      "moves": [{"number": 1, "pose": {}}],
      "outfits": [{"name": "suit_test", "style": "leotard", "color": "#00FF00", "accent": "#00FF00"}]})");
    std::vector<SpriteRecipe> recipes;
    std::vector<std::string> notes;
    std::string error;
    ASSERT_TRUE(ExpandIconRecipes(recipe, root, recipes, notes, error)) << error;
    EXPECT_TRUE(notes.empty()) << notes.front();
    ASSERT_EQ(recipes.size(), 4u);  // "1", "Pose 1", "Top1", "suit_test"

    Image move(64, 64);
    ASSERT_TRUE(PaintSprite(recipes[0], {}, move, error)) << error;
    // At rest the figure is a thin upright bar; at the clip's telling frame the arm is nearly out to the side,
    // so the drawing is about as wide as it is tall.
    const Box b = Opaque(move);
    ASSERT_GE(b.x1, 0);
    EXPECT_GT(static_cast<float>(b.x1 - b.x0), 0.6f * static_cast<float>(b.y1 - b.y0));

    Image suit(64, 64);
    ASSERT_TRUE(PaintSprite(recipes[3], {}, suit, error)) << error;
    const glm::vec4 centre = suit.At(32, 32);
    EXPECT_GT(centre.r, 0.9f);  // the model's red, not the recipe's green
    EXPECT_LT(centre.g, 0.1f);

    // Without the built art the same recipe still makes every icon, from its poses, and says so.
    recipes.clear();
    notes.clear();
    ASSERT_TRUE(ExpandIconRecipes(recipe, root / "missing", recipes, notes, error)) << error;
    EXPECT_EQ(recipes.size(), 4u);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("drawn from the recipe's poses"), std::string::npos);
    fs::remove_all(root);
}

TEST(ModelIcons, EveryShippedMoveAndItemIsDrawnFromTheBuiltArt) {
    // The icon recipe and the 3D art name the same moves and items: none falls back to a drawn pose.
    std::ifstream in(ICON_RECIPE);
    const auto recipe = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(recipe.is_discarded());
    std::vector<SpriteRecipe> recipes;
    std::vector<std::string> notes;
    std::string error;
    ASSERT_TRUE(ExpandIconRecipes(recipe, ENCORE_ASSETS_DIR, recipes, notes, error)) << error;
    for (const std::string& note : notes) ADD_FAILURE() << note;
    // Three icons a move, one an item, and one for each of the other dancers' own default outfit and shoes.
    EXPECT_EQ(recipes.size(), 12u * 3u + 16u + 6u);
}

}  // namespace
}  // namespace assetgen
