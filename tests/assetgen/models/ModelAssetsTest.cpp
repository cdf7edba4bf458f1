// The generated 3D art as the game loads it: valid glTF, controllers that know every trigger, clips that
// return to dance_idle within the joints' limits, moves that look different, garments that bind to every
// dancer, budgets, byte-for-byte repeatable output and the contact sheet.
#include "ArtPreview.h"
#include "tests/support/Frames.h"

#include "engine/anim/AnimComponents.h"
#include "engine/anim/AnimationController.h"
#include "engine/anim/AnimationControllerAsset.h"
#include "engine/core/Engine.h"
#include "engine/media/MediaComponents.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/Model.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "engine/media/Texture.h"
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <glm/gtx/norm.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::SceneObject;

namespace {

using fixture::kFrame;
const fs::path kAssets = ENCORE_ASSETS_DIR;
const std::vector<std::string> kDancers = {"player1", "player2", "player3", "player4"};

// Gives "1" to "12", strings that serve as trigger, state and clip names alike. The list is
// zero-based, so Moves()[3] is "4".
std::vector<std::string> Moves() {
    std::vector<std::string> moves;
    for (int i = 1; i <= 12; ++i) moves.push_back(std::to_string(i));
    return moves;
}

// The last two parse arguments make bad JSON throw and let the recipe contain comments. A file
// that cannot be opened reads as empty input, so it throws too.
nlohmann::json Recipe(const char* name) {
    std::ifstream in(fs::path(ENCORE_RECIPES_DIR) / name);
    return nlohmann::json::parse(in, nullptr, true, true);
}

// The parsed document is held in a local because items() only refers into it; iterating over a
// temporary would leave the loop reading freed memory. An unknown kind throws from at().
std::vector<std::string> ItemNames(const char* kind) {
    std::vector<std::string> names;
    const nlohmann::json garments = Recipe("garments.json");
    for (const auto& [name, value] : garments.at(kind).items()) names.push_back(name);
    return names;
}

class ArtTest : public testing::Test {
protected:
    // Runs before each test body, so the component types are registered and the root is set before
    // the first model or controller is loaded by its relative path.
    void SetUp() override {
        engine::RegisterMediaComponents();
        engine::RegisterAnimComponents();
        engine::Resources::SetRoot(kAssets);
    }

    // A failed load is recorded with EXPECT because ASSERT can only be used in a function
    // returning void. The caller still gets the null pointer, so a test that must stop there
    // asserts on the result itself.
    std::shared_ptr<const engine::Model> Model(const std::string& path) {
        auto model = engine::Resources::Load<engine::Model>(path);
        EXPECT_TRUE(model) << path;
        return model;
    }

    // Takes the bare model name and adds the "models/" prefix, unlike Model(), which wants the
    // whole resource path. Each call puts another instance into m_engine.
    SceneObject& Figure(const std::string& name) { return m_engine.Instantiate(Model("models/" + name)->Root()); }

    engine::Engine m_engine;
};

// The world positions of the joints that make a silhouette.
const std::vector<std::string> kJoints = {"Bip001 Pelvis", "Bip001 Head",   "Bip001 L Forearm", "Bip001 R Forearm",
                                          "Bip001 L Hand", "Bip001 R Hand", "Bip001 L Calf",    "Bip001 R Calf",
                                          "Bip001 L Foot", "Bip001 R Foot"};
// The result follows the order of kJoints, so index j is the same joint in any two poses and
// kJoints[j] names it in a failure message. Every listed joint must exist in the figure, since the
// lookup is dereferenced directly.
std::vector<glm::vec3> Joints(SceneObject& figure) {
    std::vector<glm::vec3> out;
    for (const std::string& name : kJoints) out.push_back(figure.GetNode().FindDeep(name)->Position());
    return out;
}

// Counts three indices as one triangle, summed over all meshes: 36 indices make 12 triangles,
// however many vertices they share.
size_t Triangles(const engine::Model& model) {
    size_t n = 0;
    for (const auto& mesh : model.Meshes()) n += mesh->indices.size() / 3;
    return n;
}

TEST_F(ArtTest, EveryModelPassesTheKhronosValidator) {
    // Both the validator and a working node are needed; lacking either skips the test, so a
    // machine without them does not report a fault in the art.
    const fs::path validator = fs::path(ENCORE_NODE_TOOLS) / "gltf-validator";
    if (!fs::exists(validator) || std::system("node --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "the glTF validator is not installed (scripts/deps.sh puts it in " << ENCORE_NODE_TOOLS
                     << " when npm is there)";
    std::string command = "node '" + std::string(ENCORE_VALIDATE_JS) + "' '" + std::string(ENCORE_NODE_TOOLS) + "'";
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kAssets))
        if (entry.path().extension() == ".glb") {
            // All files go into a single command line, each in single quotes so that a path with
            // spaces stays one argument.
            command += " '" + entry.path().string() + "'";
            ++files;
        }
    // std::system returns only a status, so the output is sent to a file and read back to serve as
    // the failure message.
    const fs::path report = fs::temp_directory_path() / "encore-gltf-validator.txt";
    const int status = std::system((command + " > '" + report.string() + "' 2>&1").c_str());
    std::ifstream in(report);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Guards against a pass on an empty or half-built asset tree, where there would be little or
    // nothing to validate.
    EXPECT_GE(files, 25);
    EXPECT_EQ(status, 0) << text;
}

TEST_F(ArtTest, ControllersKnowEveryTriggerOfTheVocabulary) {
    std::vector<std::string> dancer = {"up",      "down",      "idle", "pose", "danceIdle",
                                       "MoneyUp", "MoneyDown", "Kiss", "out"};
    std::vector<std::string> teacher = {"up", "down", "danceIdle"};
    // Twelve moves give the dancer 9 + 24 = 33 triggers and the teacher 3 + 12 = 15; the teacher's
    // controller is not asked for the plain move numbers.
    for (const std::string& m : Moves()) {
        dancer.push_back(m);
        dancer.push_back("Teacher" + m);
        teacher.push_back("Teacher" + m);
    }
    for (const auto& [path, triggers] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"anim/Player", dancer}, {"anim/Teacher", teacher}}) {
        auto asset = engine::Resources::Load<engine::AnimationControllerAsset>(path);
        ASSERT_TRUE(asset) << path;
        for (const std::string& t : triggers) EXPECT_TRUE(asset->HasTrigger(t)) << path << " lacks trigger " << t;
        EXPECT_NE(asset->FindState("dance_idle"), nullptr) << path;
    }
}

// Fires a trigger from dance_idle and steps until the controller is back there; returns the seconds spent in
// the move's state (negative when it never came back).
float SecondsUntilDanceIdle(engine::Engine& engine, engine::AnimationController& ani, const std::string& trigger,
                            std::string& seen) {
    // Each measurement starts from dance_idle whatever the previous trigger left behind, and one
    // step is taken before the next trigger is set.
    ani.Play("dance_idle", 0, 0.0f);
    engine.Step(kFrame);
    ani.SetTrigger(trigger);
    // Only frames outside dance_idle are added, so t > 0 also records that the state has been
    // left. Without that test the loop would return at once if the controller were still in
    // dance_idle on the first frame.
    float t = 0.0f;
    seen.clear();
    // The limit of 600 frames keeps a controller that never leaves, or never returns, from hanging
    // the test.
    for (int frame = 0; frame < 60 * 10; ++frame) {
        engine.Step(kFrame);
        if (!ani.IsInState("dance_idle")) {
            t += kFrame;
            // Keeps the first state entered, so the caller can tell whether the trigger led to its
            // own move even if other states follow.
            if (seen.empty()) seen = ani.CurrentStateName();
        } else if (t > 0.0f) {
            return t;
        }
    }
    return -1.0f;
}

TEST_F(ArtTest, EveryMovePlaysFourToFiveSecondsAndFadesBackIntoDanceIdle) {
    // One figure with its controller and the triggers to fire on it. player1 runs all 24 dancer
    // moves and the teacher its 12; the i * 3 step below gives player2, player3 and player4 the
    // moves "4", "7" and "10".
    struct Case {
        std::string model, controller;
        std::vector<std::string> triggers;
    };
    std::vector<Case> cases = {{"player1", "anim/Player", {}}, {"teacher", "anim/Teacher", {}}};
    for (const std::string& m : Moves()) {
        cases[0].triggers.push_back(m);
        cases[0].triggers.push_back("Teacher" + m);
        cases[1].triggers.push_back("Teacher" + m);
    }
    // The other dancers share the controller: one move each shows they play it too.
    for (size_t i = 1; i < kDancers.size(); ++i) cases.push_back({kDancers[i], "anim/Player", {Moves()[i * 3]}});
    for (const Case& c : cases) {
        SceneObject& figure = Figure(c.model);
        auto& ani = figure.AddComponent<engine::AnimationController>();
        ani.controller = engine::Resources::Load<engine::AnimationControllerAsset>(c.controller);
        ASSERT_TRUE(ani.controller);
        for (const std::string& trigger : c.triggers) {
            std::string state;
            // The state must bear the trigger's own name. A result of -1, meaning no return within
            // the frame limit, fails the lower bound.
            const float seconds = SecondsUntilDanceIdle(m_engine, ani, trigger, state);
            EXPECT_EQ(state, trigger) << c.model;
            EXPECT_GE(seconds, 3.9f) << c.model << " " << trigger << " is over too soon (a missing clip?)";
            EXPECT_LE(seconds, 5.4f) << c.model << " " << trigger << " never returns to dance_idle";
        }
    }
}

TEST_F(ArtTest, MovesEndInTheDanceIdlePoseAndStayWithinTheJointLimits) {
    auto clips = Model("anim/DancerClips");
    const nlohmann::json recipe = Recipe("clips.json");
    SceneObject& figure = Figure("player1");
    auto idle = clips->FindClip("dance_idle");
    ASSERT_TRUE(idle);
    // The first frame of dance_idle is the reference that the end of every move is measured
    // against, on the same figure so that proportions cancel out.
    artpreview::PoseAt(figure, *idle, 0.0f);
    const std::vector<glm::vec3> idlePose = Joints(figure);

    std::vector<std::string> names = {"up", "MoneyDown"};
    for (const std::string& m : Moves()) {
        names.push_back(m);
        names.push_back("Teacher" + m);
    }
    for (const std::string& name : names) {
        auto clip = clips->FindClip(name);
        ASSERT_TRUE(clip) << name;
        // Posing at the full length gives the clip's last pose. A gap between it and dance_idle
        // would show as a jump or slide when the controller goes back.
        artpreview::PoseAt(figure, *clip, clip->Length());
        const std::vector<glm::vec3> end = Joints(figure);
        for (size_t j = 0; j < end.size(); ++j)
            EXPECT_LT(glm::distance(end[j], idlePose[j]), 0.03f)
                << name << " ends away from dance_idle at " << kJoints[j];
    }

    // Every clip, sampled: no bone turns past its limit, no elbow, hand, knee or foot inside the torso.
    for (const auto& clip : clips->Clips()) {
        // Takes 25 samples with both ends included; a 4.8 s clip is looked at every 0.2 s.
        for (int s = 0; s <= 24; ++s) {
            const float t = clip->Length() * static_cast<float>(s) / 24.0f;
            artpreview::PoseAt(figure, *clip, t);
            for (const auto& [bone, limit] : recipe.at("limits").items()) {
                const engine::Node* node = figure.GetNode().FindDeep(bone);
                ASSERT_NE(node, nullptr) << bone;
                // A unit quaternion's w is the cosine of half its angle, so w = 0.7071 gives 90
                // degrees. The absolute value is needed because q and -q are the same rotation,
                // and the min keeps rounding above 1 from making acos return NaN.
                const float degrees = glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(node->LocalRotation().w))));
                // The limit applies to the bone's local rotation, relative to its parent, with one
                // degree of tolerance.
                EXPECT_LE(degrees, limit.get<float>() + 1.0f) << clip->name << " at " << t << " s turns " << bone;
            }
            // The torso is treated as the segment from pelvis to neck, with a clearance of 0.06
            // around it.
            const glm::vec3 a = figure.GetNode().FindDeep("Bip001 Pelvis")->Position();
            const glm::vec3 b = figure.GetNode().FindDeep("Bip001 Neck")->Position();
            for (const char* limb : {"Bip001 L Forearm", "Bip001 R Forearm", "Bip001 L Hand", "Bip001 R Hand",
                                     "Bip001 L Calf", "Bip001 R Calf", "Bip001 L Foot", "Bip001 R Foot"}) {
                const glm::vec3 p = figure.GetNode().FindDeep(limb)->Position();
                // Projects the limb onto the segment, 0 being the pelvis and 1 the neck. With a
                // torso 0.5 long and a limb 0.1 along it, u = 0.05 / 0.25 = 0.2. The clamp makes
                // limbs below the pelvis or above the neck measure to the nearer end instead of to
                // an endless line.
                const float u = glm::clamp(glm::dot(p - a, b - a) / glm::length2(b - a), 0.0f, 1.0f);
                EXPECT_GT(glm::distance(p, a + (b - a) * u), 0.06f)
                    << clip->name << " at " << t << " s: " << limb << " is inside the torso";
            }
        }
    }
}

// Moves differ when the same joints are, on average over the move, at least this share of the figure's height
// apart.
constexpr float kDistinctShare = 0.08f;

TEST_F(ArtTest, MovesAreDistinct) {
    auto clips = Model("anim/DancerClips");
    SceneObject& figure = Figure("player1");
    std::map<std::string, std::vector<glm::vec3>> tracks;
    for (const std::string& m : Moves()) {
        auto clip = clips->FindClip(m);
        ASSERT_TRUE(clip) << m;
        // Samples sit in the middle of 40 equal slices, so a 4 s move is posed at 0.05 s, 0.15 s
        // and so on to 3.95 s. Since time is a fraction of each clip's length, moves of different
        // lengths are compared phase by phase.
        for (int s = 0; s < 40; ++s) {
            artpreview::PoseAt(figure, *clip, clip->Length() * (static_cast<float>(s) + 0.5f) / 40.0f);
            // Each track ends up with 40 x 10 = 400 positions in the same sample and joint order,
            // which lets two tracks be compared index by index.
            for (const glm::vec3& p : Joints(figure)) tracks[m].push_back(p);
        }
    }
    const float height = 1.63f;
    float closest = 1e9f;
    std::string pair;
    for (const std::string& a : Moves())
        for (const std::string& b : Moves()) {
            // Compares each pair once and never a move with itself, 66 pairs in all.
            if (std::stoi(a) >= std::stoi(b)) continue;
            float sum = 0.0f;
            for (size_t i = 0; i < tracks[a].size(); ++i) sum += glm::distance(tracks[a][i], tracks[b][i]);
            // The mean joint distance as a fraction of height. The 0.08 threshold corresponds to
            // 0.08 x 1.63 = 0.13 on average.
            const float share = sum / static_cast<float>(tracks[a].size()) / height;
            EXPECT_GT(share, kDistinctShare) << "moves " << a << " and " << b << " look alike";
            if (share < closest) {
                closest = share;
                pair = a + " and " + b;
            }
        }
    std::cout << "closest moves: " << pair << ", " << closest * 100.0f << "% of the figure's height apart (threshold "
              << kDistinctShare * 100.0f << "%)\n";
}

TEST_F(ArtTest, EveryOutfitAndShoeBindsEveryBoneOnEveryDancerWithinTheBudget) {
    const std::vector<std::string> outfits = ItemNames("outfits"), shoes = ItemNames("shoes");
    // Every item of the unlock table and every dancer's own default is made.
    std::vector<std::string> wanted;
    // Only rows starting with an item prefix count, and the text before the first comma is the
    // item's name; headings and other rows are passed over.
    std::ifstream table(fs::path(ENCORE_RECIPES_DIR) / ".." / "GLD" / "ItemsUnlock.csv");
    for (std::string line; std::getline(table, line);)
        if (line.rfind("suit_", 0) == 0 || line.rfind("shoes_", 0) == 0)
            wanted.push_back(line.substr(0, line.find(',')));
    const nlohmann::json figures = Recipe("figures.json");
    for (const auto& dancer : figures.at("dancers")) {
        wanted.push_back(dancer.at("suit").get<std::string>());
        wanted.push_back(dancer.at("shoes").get<std::string>());
    }
    // A table that could not be opened would add no names and the checks below would have little
    // to look for, so a minimum count is required. Repeated names are harmless.
    EXPECT_GE(wanted.size(), 24u);
    // The two counts must add up to one, so an item made both as an outfit and as shoes fails just
    // as a missing one does.
    for (const std::string& item : wanted)
        EXPECT_TRUE(std::count(outfits.begin(), outfits.end(), item) + std::count(shoes.begin(), shoes.end(), item) ==
                    1)
            << item << " is not made";
    // Tracked separately because a dancer wears one of each; their sum is the worst combination
    // for the budget at the end.
    size_t heaviestOutfit = 0, heaviestShoes = 0;
    for (const auto& names : {outfits, shoes})
        for (const std::string& item : names) {
            auto model = Model(item);
            ASSERT_TRUE(model);
            size_t& heaviest = item.rfind("shoes", 0) == 0 ? heaviestShoes : heaviestOutfit;
            heaviest = std::max(heaviest, Triangles(*model));
            for (const auto& mesh : model->Meshes())
                for (size_t v = 0; v < mesh->weights.size(); ++v) {
                    // Skinning blends bone transforms by these weights, so a sum other than 1
                    // would scale the vertex towards or away from the origin.
                    const glm::vec4 w = mesh->weights[v];
                    ASSERT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-3f)
                        << item << " vertex " << v << " is not fully weighted";
                }
            // Every pairing gets a new figure, destroyed afterwards, so no garment is bound to a
            // dancer still wearing the last one.
            for (const std::string& dancer : kDancers) {
                SceneObject& figure = Figure(dancer);
                const auto bindings = artpreview::Dress(figure, *model);
                ASSERT_EQ(bindings.size(), 1u) << item;
                EXPECT_EQ(bindings[0].part->Name(), item);
                // The streamed text is evaluated only when the expectation fails, so front() is
                // not called on an empty list.
                EXPECT_TRUE(bindings[0].missing.empty())
                    << item << " on " << dancer << " misses " << bindings[0].missing.front();
                EXPECT_EQ(bindings[0].bound, 25) << item << " on " << dancer;
                m_engine.DestroyImmediate(&figure);
            }
        }
    for (const std::string& dancer : kDancers) {
        const size_t body = Triangles(*Model("models/" + dancer));
        EXPECT_LE(body + heaviestOutfit + heaviestShoes, 4000u) << dancer;
    }
}

TEST_F(ArtTest, StageSetsStayInBudgetWithThePoleAtTheShowStagesOrigin) {
    for (const char* set : {"models/Scene01", "models/Scene02"}) EXPECT_LE(Triangles(*Model(set)), 5000u) << set;
    auto stage = Model("models/Scene02");
    const engine::Node* pole = stage->Root().GetNode().Find("Pole");
    ASSERT_NE(pole, nullptr);
    const auto* renderer = pole->Owner().GetComponent<engine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // The bounds are in the mesh's own space, so the centre is transformed through the node first.
    // This catches a pole whose node is at the origin but whose geometry is not. Height is left
    // out, as only x and z have to match.
    const glm::vec3 centre = pole->TransformPoint(renderer->sharedMesh->bounds.center);
    EXPECT_NEAR(centre.x, 0.0f, 0.01f);
    EXPECT_NEAR(centre.z, 0.0f, 0.01f);
    EXPECT_GT(renderer->sharedMesh->bounds.Size().y, 2.8f);
    EXPECT_GT(Triangles(*Model("models/coin")), 0u);
}

// Keys are paths relative to the root, so trees in different directories can be compared. Binary
// mode keeps the bytes unchanged.
std::map<std::string, std::string> Files(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[fs::relative(entry.path(), root).string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    return files;
}

TEST(ArtGenerator, WritesTheSameBytesEveryRun) {
    // The process id keeps test runs going on at the same time apart; the removal that follows
    // clears leftovers under a reused id, which would otherwise be counted as output.
    const fs::path base = fs::temp_directory_path() / ("encore-assetgen-models-" + std::to_string(::getpid()));
    fs::remove_all(base);
    for (const char* run : {"a", "b"}) {
        const std::string command = "'" + std::string(ENCORE_ASSETGEN_MODELS) + "' '" + ENCORE_RECIPES_DIR + "' '" +
                                    (base / run).string() + "' > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    const auto a = Files(base / "a"), b = Files(base / "b");
    EXPECT_GE(a.size(), 25u);
    // Equal counts, with every name of a found in b, mean the two runs wrote exactly the same set
    // of files.
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) EXPECT_TRUE(b.count(name) && b.at(name) == bytes) << name << " differs";
    fs::remove_all(base);
}

TEST(ArtContactSheet, DrawsEveryMoveDancerAndSet) {
    const fs::path png = fs::path(ENCORE_ART_DIR) / "contact-sheet.png";
    std::string error;
    // An error starting with "no GL" means the machine cannot draw, so the test is skipped; any
    // other error is a real failure.
    if (!artpreview::WriteContactSheet(kAssets, png, error)) {
        if (error.rfind("no GL", 0) == 0) GTEST_SKIP() << error;
        FAIL() << error;
    }
    engine::Engine engine;
    auto sheet = engine::Texture::LoadFromFile(png);
    ASSERT_TRUE(sheet);
    // Most of every row of cells is the dark background; each must still show a figure or a set.
    const int rowHeight = 270;
    // Walks whole rows of cells only: a sheet 1080 px high is checked at 0, 270, 540 and 810, and
    // a shorter strip at the bottom is ignored.
    for (int y0 = 0; y0 + rowHeight <= sheet->Height(); y0 += rowHeight) {
        int lit = 0;
        for (int y = y0; y < y0 + rowHeight; y += 3)
            for (int x = 0; x < sheet->Width(); x += 3) {
                const glm::vec4 c = sheet->GetPixel(x, y);
                // Lit means the three channels average above 0.3. Only every third pixel each way
                // is read, so 300 lit samples stand for about 2700 pixels.
                if (c.r + c.g + c.b > 0.9f) ++lit;
            }
        EXPECT_GT(lit, 300) << "the row of cells at " << y0 << " px shows nothing";
    }
    std::cout << "contact sheet: " << png.string() << "\n";
}

}  // namespace
