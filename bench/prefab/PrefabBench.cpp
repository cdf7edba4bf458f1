// What instantiating a prefab costs over copying a hierarchy that was put together by hand: a template rooted at
// a glTF model of 60 nodes with a skinned mesh, five added components (one on a bone) and field overrides, against
// a template built in memory with the same objects, components and values. The prefab's composition is done once
// when it loads, so both copy the same kind of tree. Prints "prefab instantiate ratio: X.XX" (target: at most 1.5).
#include "bench/support/BenchTimes.h"
#include "engine/anim/AnimComponents.h"
#include "engine/anim/AnimationController.h"
#include "engine/core/Engine.h"
#include "engine/media/MediaComponents.h"
#include "engine/media/Model.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "engine/resources/ComponentFields.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Writes a generated glTF chain model and a prefab based on it to a temporary assets folder, then
// times Instantiate on the loaded prefab and on a template that ByHand assembles in code. Both
// benchmarks reach one Setup through Shared, so they use the same engine and the same loaded
// model. Before timing, main compares the object and component counts of the two trees and stops
// if they differ. The bone count shapes the model and the expected object count, and must be at
// least 3 because the prefab names Bip001/Bone1/Bone2.
constexpr int kBones = 59;  // plus the mesh node: 60 nodes

// Components a dancer prefab adds: values, a reference into the model, a list of references.
class Dress : public engine::Component {
public:
    std::string suit = "none";
    // Filled from a path in the prefab and from node.Find in ByHand, so both trees refer to the
    // same bone.
    engine::Ref<engine::Node> hand;
    std::vector<engine::Ref<engine::Node>> slots;
};
// The defaults differ from the 0.9 and 3 that both trees set, so the fields are really written.
class Mood : public engine::Component {
public:
    float energy = 0.5f;
    int level = 1;
};
// The one component added to a bone and not to the root, through the "add" list of an override.
class Sparkle : public engine::Component {
public:
    bool on = false;
    glm::vec4 colour{1.0f};
};
class Tag : public engine::Component {
public:
    std::string label;
};

std::string Base64(const std::vector<std::uint8_t>& bytes) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes form 24 bits, cut into four 6-bit digits. A short last group leaves the
        // missing bytes zero and writes "=" for the digits they would fill: the single byte 255
        // gives digits 63 and 48, so "/w==".
        unsigned v = bytes[i] << 16;
        if (i + 1 < bytes.size()) v |= bytes[i + 1] << 8;
        if (i + 2 < bytes.size()) v |= bytes[i + 2];
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? table[v & 63] : '=';
    }
    return out;
}

// A chain of bones "Bip001", "Bone1", ... each one unit above its parent, and a skinned quad strip on them.
std::string ChainModel() {
    std::vector<std::uint8_t> bin;
    // Pads to a multiple of four so that the floats and 16-bit numbers start aligned, as glTF
    // requires. The offset is read after the padding, so it names the first byte of the data.
    auto append = [&](const void* data, size_t size) {
        while (bin.size() % 4) bin.push_back(0);
        const size_t offset = bin.size();
        bin.resize(offset + size);
        std::memcpy(bin.data() + offset, data, size);
        return offset;
    };
    std::vector<float> positions, weights, inverseBinds;
    std::vector<std::uint16_t> joints, indices;
    for (int b = 0; b < kBones; ++b) {
        // Two vertices per bone, at the bone's height and bound to it with full weight: 118
        // vertices for 59 bones.
        for (float x : {-0.5f, 0.5f}) {
            positions.insert(positions.end(), {x, static_cast<float>(b), 0.0f});
            joints.insert(joints.end(), {static_cast<std::uint16_t>(b), 0, 0, 0});
            weights.insert(weights.end(), {1, 0, 0, 0});
        }
        if (b > 0) {
            // Bone b owns vertices 2b and 2b+1, and the quad joins them to the pair below. For b =
            // 1, v is 2 and the triangles are 0,1,2 and 1,3,2. Bone 0 has nothing below it, hence
            // the b > 0 test.
            const auto v = static_cast<std::uint16_t>(2 * b);
            indices.insert(indices.end(), {static_cast<std::uint16_t>(v - 2), static_cast<std::uint16_t>(v - 1), v,
                                           static_cast<std::uint16_t>(v - 1), static_cast<std::uint16_t>(v + 1), v});
        }
        // Column by column, so the translation sits in the last four numbers. Bone b rests at
        // height b, and its inverse moves it down by b.
        const float ibm[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -static_cast<float>(b), 0, 1};
        inverseBinds.insert(inverseBinds.end(), ibm, ibm + 16);
    }
    nlohmann::json j = {{"asset", {{"version", "2.0"}}}, {"scene", 0}};
    auto view = [&](const auto& values) {
        const size_t bytes = values.size() * sizeof(values[0]);
        // Copies the values into the shared buffer and returns the index of the new view, which
        // the accessor then names. The first push_back turns the missing "bufferViews" entry into
        // an array.
        const size_t offset = append(values.data(), bytes);
        j["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
        return j["bufferViews"].size() - 1;
    };
    auto accessor = [&](size_t bufferView, int componentType, const char* type, size_t count) {
        j["accessors"].push_back(
            {{"bufferView", bufferView}, {"componentType", componentType}, {"type", type}, {"count", count}});
        return j["accessors"].size() - 1;
    };
    const size_t vertexCount = positions.size() / 3;
    // 5126 is the glTF code for floats and 5123 for unsigned 16-bit numbers; each must match the
    // element type of the vector passed to view.
    const auto pos = accessor(view(positions), 5126, "VEC3", vertexCount);
    const auto jnt = accessor(view(joints), 5123, "VEC4", vertexCount);
    const auto wgt = accessor(view(weights), 5126, "VEC4", vertexCount);
    const auto idx = accessor(view(indices), 5123, "SCALAR", indices.size());
    const auto ibm = accessor(view(inverseBinds), 5126, "MAT4", kBones);

    nlohmann::json nodes = nlohmann::json::array();
    nlohmann::json skinJoints = nlohmann::json::array();
    for (int b = 0; b < kBones; ++b) {
        nlohmann::json node = {{"name", b == 0 ? std::string("Bip001") : "Bone" + std::to_string(b)}};
        // One unit relative to the parent puts bone b at height b, in agreement with the vertices
        // and the inverse bind matrices. The last bone gets no children.
        if (b > 0) node["translation"] = {0.0, 1.0, 0.0};
        if (b + 1 < kBones) node["children"] = {b + 1};
        nodes.push_back(node);
        skinJoints.push_back(b);
    }
    // Added after the bones, so its index is kBones. The scene lists it as a second root beside
    // bone 0.
    nodes.push_back({{"name", "Body"}, {"mesh", 0}, {"skin", 0}});
    j["nodes"] = nodes;
    j["scenes"] = {{{"nodes", {0, kBones}}}};
    nlohmann::json primitive = nlohmann::json::object();
    primitive["attributes"] = {{"POSITION", pos}, {"JOINTS_0", jnt}, {"WEIGHTS_0", wgt}};
    primitive["indices"] = idx;
    nlohmann::json mesh = nlohmann::json::object();
    mesh["name"] = "Body";
    // array() is spelled out because a one-element brace list around a json value can be read as a
    // copy of that value instead of an array.
    mesh["primitives"] = nlohmann::json::array({primitive});
    j["meshes"] = nlohmann::json::array({mesh});
    j["skins"] = {{{"joints", skinJoints}, {"skeleton", 0}, {"inverseBindMatrices", ibm}}};
    // Must follow the last view, since the length and the encoded bytes are those of the finished
    // buffer. Embedding them keeps the model in one file.
    j["buffers"] = {{{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bin)}}};
    return j.dump();
}

// Paths start at the model's root. The values must be kept equal to those in ByHand, because main
// compares only counts: #FFCC00 is 255, 204, 0, the {1.0, 0.8, 0.0} set there.
const char* kPrefab = R"({
  "objects": [{
    "id": "dancer", "instance": "models/chain", "name": "Dancer",
    "components": [
      {"type": "AnimationController", "fields": {"speed": 1.5}},
      {"type": "Dress", "fields": {"suit": "suit_000_01", "hand": {"ref": "dancer", "path": "Bip001/Bone1/Bone2"},
                                   "slots": [{"ref": "dancer", "path": "Bip001"}, {"ref": "dancer", "path": "Body"}]}},
      {"type": "Mood", "fields": {"energy": 0.9, "level": 3}},
      {"type": "Tag", "fields": {"label": "lead"}}
    ],
    "overrides": [
      {"path": "Bip001/Bone1", "rotation": [0, 0, 15], "add": [{"type": "Sparkle", "fields": {"on": true, "colour": "#FFCC00"}}]},
      {"path": "Body", "component": "SkinnedMeshRenderer", "fields": {"updateWhenOffscreen": true}}
    ]
  }]
})";

struct Setup {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "encore_bench_prefab";
    engine::Engine engine;
    std::shared_ptr<const engine::Template> prefab;
    std::unique_ptr<engine::Template> resolved;

    Setup() {
        // Registration comes before the load because the prefab names these components and fields
        // as text.
        engine::RegisterMediaComponents();
        engine::RegisterAnimComponents();
        engine::ComponentFields<Dress>("Dress")
            .Field("suit", &Dress::suit)
            .Field("hand", &Dress::hand)
            .Field("slots", &Dress::slots);
        engine::ComponentFields<Mood>("Mood").Field("energy", &Mood::energy).Field("level", &Mood::level);
        engine::ComponentFields<Sparkle>("Sparkle").Field("on", &Sparkle::on).Field("colour", &Sparkle::colour);
        engine::ComponentFields<Tag>("Tag").Field("label", &Tag::label);
        std::filesystem::create_directories(dir / "models");
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before Load reads it.
        std::ofstream(dir / "models/chain.gltf") << ChainModel();
        std::ofstream(dir / "dancer.template.json") << kPrefab;
        engine::Resources::SetRoot(dir);
        prefab = engine::Resources::Load<engine::Template>("dancer");
        resolved = ByHand();
    }
    ~Setup() {
        // Both templates are released while the engine member still exists, and the resource root
        // leaves the folder before it is deleted.
        resolved.reset();
        prefab.reset();
        engine::Resources::SetRoot(".");
        std::filesystem::remove_all(dir);
    }

    // The same tree as the prefab, composed in code on a prototype copy of the model.
    std::unique_ptr<engine::Template> ByHand() {
        const auto model = engine::Resources::Load<engine::Model>("models/chain");
        // Starts from the same loaded model the prefab names, so both trees share its mesh. The
        // Find calls below are used unchecked and rely on the node names ChainModel writes.
        auto root = engine.InstantiatePrototype(model->Root());
        root->SetName("Dancer");
        engine::Node& node = root->GetNode();
        root->AddComponent<engine::AnimationController>().SetSpeed(1.5f);
        auto& dress = root->AddComponent<Dress>();
        dress.suit = "suit_000_01";
        dress.hand = node.Find("Bip001/Bone1/Bone2");
        dress.slots = {engine::Ref<engine::Node>(node.Find("Bip001")), engine::Ref<engine::Node>(node.Find("Body"))};
        auto& mood = root->AddComponent<Mood>();
        mood.energy = 0.9f;
        mood.level = 3;
        root->AddComponent<Tag>().label = "lead";
        engine::Node* bone1 = node.Find("Bip001/Bone1");
        bone1->SetLocalEulerAngles({0, 0, 15});
        auto& sparkle = bone1->Owner().AddComponent<Sparkle>();
        sparkle.on = true;
        sparkle.colour = {1.0f, 0.8f, 0.0f, 1.0f};
        node.Find("Body")->Owner().GetComponent<engine::SkinnedMeshRenderer>()->updateWhenOffscreen = true;
        return std::make_unique<engine::Template>(std::move(root));
    }
};

Setup& Shared() {
    // Built on the first call, which main makes before the benchmarks, so the setup is not timed.
    // It lives until the program exits, when its destructor removes the folder.
    static Setup setup;
    return setup;
}

void Copy(benchmark::State& state, const engine::Template& from) {
    engine::Engine& engine = Shared().engine;
    for (auto _ : state) {
        engine::SceneObject& copy = from.Instantiate();
        benchmark::DoNotOptimize(&copy);
        // Destroying the copy is part of the measured time on both sides. It keeps the engine from
        // filling up with copies, which could slow later rounds.
        engine.DestroyImmediate(&copy);
    }
}

void BM_InstantiatePrefab(benchmark::State& state) {
    Copy(state, *Shared().prefab);
}
void BM_InstantiateResolved(benchmark::State& state) {
    Copy(state, *Shared().resolved);
}

// main looks the times up by these function names, so a rename must be made there too.
BENCHMARK(BM_InstantiatePrefab)->Apply(bench::FastestOf15);
BENCHMARK(BM_InstantiateResolved)->Apply(bench::FastestOf15);

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    if (!Shared().prefab) {
        std::fprintf(stderr, "bench_prefab: the prefab did not load\n");
        return 1;
    }
    // Both sides must copy the same tree for the ratio to mean anything.
    auto census = [](const engine::SceneObject& root) {
        // A lambda cannot name itself, so it is passed in as `self` to walk the children.
        auto count = [](auto&& self, const engine::SceneObject& o, size_t& objects, size_t& components) -> void {
            ++objects;
            components += o.Components().size();
            for (const engine::Node* child : o.GetNode().Children()) self(self, child->Owner(), objects, components);
        };
        size_t objects = 0, components = 0;
        count(count, root, objects, components);
        return std::pair{objects, components};
    };
    const auto [objects, components] = census(*Shared().prefab->Root());
    // The expected count is 61: 59 bones, the Body node and the root above them. Testing it as
    // well catches a model that loaded incompletely, which would leave both trees equal but too
    // small.
    if (std::pair{objects, components} != census(*Shared().resolved->Root()) || objects != kBones + 2) {
        std::fprintf(stderr, "bench_prefab: the prefab and the hand-made tree differ\n");
        return 1;
    }
    bench::TimesReporter times;
    if (!bench::RunAll(argc, argv, times)) return 1;
    std::printf(
        "Instantiate of a prefab rooted at a %d-node model (skinned mesh, five added components, overrides) "
        "against the same tree resolved in memory (fastest of 15 each)\n",
        kBones + 1);
    bench::PrintRatio("prefab instantiate ratio", times.Fastest("BM_InstantiatePrefab"),
                      times.Fastest("BM_InstantiateResolved"));
    return 0;
}
