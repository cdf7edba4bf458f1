/*
 * Draws many small scenes one after another and pastes the frames into a single sheet saved as a
 * PNG. WriteContactSheet gathers a list of cells, each a closure that fills a scene plus a camera
 * setup, LayOut gives them rows and columns, and DrawCell makes a new engine per cell, runs the
 * closure and copies the captured frame. The closures place a model, put garments on it with Dress
 * and then call PoseAt, which refreshes the skins it finds under the figure at that moment. The
 * window and the sheet are shared by all cells. A cell that cannot be drawn ends the run before
 * the PNG is written.
 */
#include "ArtPreview.h"

#include "engine/core/Node.h"
#include "engine/media/Camera.h"
#include "engine/media/Light.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "engine/media/Texture.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

#include <glm/gtc/quaternion.hpp>

#include <cstring>
#include <fstream>
#include <functional>

namespace artpreview {

namespace {

// Lists the node itself first and then everything below it, depth first, so Dress can match the
// "Bip001" node as well as its descendants. It appends and does not clear `out`.
void Collect(engine::Node& node, std::vector<engine::Node*>& out) {
    out.push_back(&node);
    for (engine::Node* child : node.Children()) Collect(*child, out);
}

// Looks at the starting node too, so a skin on the root object is found along with those at any
// depth below it.
void CollectRenderers(const engine::Node& node, std::vector<engine::SkinnedMeshRenderer*>& out) {
    if (auto* r = node.Owner().GetComponent<engine::SkinnedMeshRenderer>()) out.push_back(r);
    for (engine::Node* child : node.Children()) CollectRenderers(*child, out);
}

}  // namespace

// Bones are matched by object name alone; the garment's own nodes serve just to supply those
// names, while its mesh and materials are shared with the new part. If the figure has no "Bip001"
// the search list stays empty: the parts are still created, but each of their bones ends up in
// `missing`. The result holds one Binding per skinned mesh of the item, in tree order, and is
// empty for an item without any.
std::vector<Binding> Dress(engine::SceneObject& figure, const engine::Model& item) {
    std::vector<Binding> result;
    engine::Node* bip = figure.GetNode().Find("Bip001");
    std::vector<engine::Node*> skeleton;
    if (bip != nullptr) Collect(*bip, skeleton);
    std::vector<engine::SkinnedMeshRenderer*> meshes;
    CollectRenderers(item.Root().GetNode(), meshes);
    for (engine::SkinnedMeshRenderer* source : meshes) {
        Binding binding;
        std::vector<engine::Ref<engine::Node>> bones;
        for (const engine::Ref<engine::Node>& bone : source->bones) {
            // The bone is a reference that may have died, so it is tested before its owner is
            // asked for a name.
            const std::string name = bone.alive() ? bone->Owner().Name() : std::string();
            bool found = false;
            for (engine::Node* node : skeleton)
                if (node->Owner().Name() == name) {
                    bones.emplace_back(node);
                    found = true;
                }
            if (found)
                ++binding.bound;
            else
                binding.missing.push_back(name);
        }
        // The part hangs from the figure's root object, beside the skeleton and not under a bone;
        // its link to the skeleton is the bone list set below.
        engine::SceneObject& part = engine::Engine::Current().CreateObject(source->Owner().Name(), &figure.GetNode());
        auto& renderer = part.AddComponent<engine::SkinnedMeshRenderer>();
        renderer.sharedMesh = source->sharedMesh;
        renderer.sharedMaterials = source->sharedMaterials;
        renderer.bones = bones;
        renderer.updateWhenOffscreen = true;
        // An identity local transform makes the part's space the same as the figure's, whatever
        // placement the garment had in its own model.
        part.GetNode().SetLocalPosition(glm::vec3(0.0f));
        part.GetNode().SetLocalRotation(glm::quat(1, 0, 0, 0));
        part.GetNode().SetLocalScale(glm::vec3(1.0f));
        // A plain pointer that owns nothing: the object belongs to the engine that created it, so
        // a Binding must not be used after that engine is gone.
        binding.part = &part;
        result.push_back(binding);
    }
    return result;
}

// Sampling comes first because it moves the nodes, and the skin matrices are then worked out from
// the new pose. Garments count as skins below the figure, so they must be attached before this
// call to be refreshed with her body.
void PoseAt(engine::SceneObject& figure, const engine::AnimationClip& clip, float seconds) {
    clip.Sample(figure.GetNode(), seconds);
    std::vector<engine::SkinnedMeshRenderer*> renderers;
    CollectRenderers(figure.GetNode(), renderers);
    for (engine::SkinnedMeshRenderer* r : renderers) r->UpdateSkinMatrices();
}

namespace {

// Pixels of a cell one column wide. Eight columns make the sheet 8 * 180 = 1440 pixels wide.
constexpr int kCellW = 180, kCellH = 270;
constexpr int kColumns = 8;
constexpr const char* kClipsPath = "anim/DancerClips";

// Describes a picture without drawing it: nothing is loaded until DrawCell calls `build`, which
// happens after the camera and light exist. The defaults for `eye` and `target` are overwritten by
// FigureCell and AddSetCells.
struct Cell {
    // Fills the scene of one cell; the camera looks from `eye` at `target`.
    std::function<void(engine::Engine&)> build;
    glm::vec3 eye{0.0f, 1.3f, 4.2f};
    glm::vec3 target{0.0f, 1.1f, 0.0f};
    // Must not exceed kColumns, or the cell would reach past the sheet's right edge.
    int span = 1;  // cells wide
    glm::vec4 background{0.106f, 0.063f, 0.188f, 1.0f};
};

// Takes a path relative to the assets and without its extension. Callers test the result before
// using it, so a model that fails to load leaves a gap in the picture and does not stop the sheet.
std::shared_ptr<engine::Model> LoadModel(const std::filesystem::path& assets, const std::string& path) {
    return engine::Model::LoadFromFile(assets / (path + ".glb"));
}

// Instantiates into Engine::Current(), so it has to run while the engine of the cell being drawn
// is the current one.
engine::SceneObject& Place(const engine::Model& model) {
    return engine::Engine::Current().Instantiate(model.Root());
}

// A name that is not found is skipped silently, so a stage lacking one of these children still
// draws.
void HideChild(engine::SceneObject& root, const char* name) {
    if (engine::Node* n = root.GetNode().Find(name)) n->Owner().SetActive(false);
}

// One figure on a plain background or on the show stage (its audience, spotlights and backdrop hidden), dressed in
// `items` and posed at `fraction` of `clip`.
Cell FigureCell(const std::filesystem::path& assets, const std::string& dancer, std::vector<std::string> items,
                const std::string& clip, float fraction, bool stage) {
    Cell cell;
    // Everything is captured by value except `assets`, which is held by reference: the path must
    // outlive the cells. WriteContactSheet meets this, since its own parameter outlives its cell
    // list.
    cell.build = [=, &assets](engine::Engine&) {
        if (stage) {
            // Being static, this pointer holds the stage model after `build` has returned, and so
            // through the rendering of the cell; the next stage cell replaces it.
            static thread_local std::shared_ptr<engine::Model> set;
            set = LoadModel(assets, "models/Scene02");
            if (set) {
                engine::SceneObject& s = Place(*set);
                HideChild(s, "Audience");
                HideChild(s, "SpotLights");
                HideChild(s, "Backdrop");
            }
        }
        auto model = LoadModel(assets, "models/" + dancer);
        auto clips = LoadModel(assets, kClipsPath);
        // Without the dancer or the clips the cell stays as it is, showing the background or the
        // bare stage.
        if (!model || !clips) return;
        engine::SceneObject& figure = Place(*model);
        for (const std::string& item : items)
            if (auto m = LoadModel(assets, item)) Dress(figure, *m);
        // `fraction` is scaled by the clip's length: 0.2 of a clip five seconds long is sampled at
        // one second. An unknown clip name leaves the figure in the pose she was placed in.
        if (auto c = clips->FindClip(clip)) PoseAt(figure, *c, c->Length() * fraction);
    };
    if (stage) {
        cell.eye = {0.6f, 1.7f, 4.6f};
        cell.target = {0.0f, 1.35f, 0.0f};
    } else {
        cell.eye = {0.0f, 1.05f, 3.6f};
        cell.target = {0.0f, 0.85f, 0.0f};
    }
    return cell;
}

// Every move at four moments, on the pole.
void AddMoveCells(const std::filesystem::path& assets, std::vector<Cell>& cells) {
    // Twelve moves at four moments give 48 cells, which fill exactly six rows of eight with two
    // moves to a row.
    const std::vector<std::string> moves = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    for (const std::string& move : moves)
        for (float f : {0.2f, 0.4f, 0.6f, 0.8f})
            cells.push_back(FigureCell(assets, "player1", {"suit_000_01", "shoes_000_01"}, move, f, true));
}

// Every dancer in her default outfit and in two others.
void AddDancerCells(const std::filesystem::path& assets, std::vector<Cell>& cells) {
    const std::vector<std::string> dancers = {"player1", "player2", "player3", "player4"};
    const std::vector<std::pair<std::string, std::string>> looks = {
        {"suit_000_01", "shoes_000_01"}, {"suit_000_02", "shoes_000_03"}, {"suit_000_05", "shoes_000_04"},
        {"suit_000_03", "shoes_000_02"}, {"suit_000_06", "shoes_000_06"}, {"suit_000_04", "shoes_000_05"},
        {"suit_000_07", "shoes_000_07"}, {"suit_000_08", "shoes_000_08"}};
    for (size_t d = 0; d < dancers.size(); ++d) {
        // Her own default first: player1 wears the generic items, the others their own.
        const std::string own = d == 0 ? std::string() : "_player" + std::to_string(d + 1);
        // For player2 the names become "suit_player2" and "shoes_player2".
        cells.push_back(FigureCell(assets, dancers[d],
                                   {d == 0 ? "suit_000_01" : "suit" + own, d == 0 ? "shoes_000_01" : "shoes" + own},
                                   "idle", 0.3f, false));
        for (size_t k = 0; k < 2; ++k) {
            // Steps through the looks two per dancer, leaving out entry 0, which is player1's
            // default. player1 gets entries 1 and 2, player2 gets 3 and 4, player3 gets 5 and 6;
            // for player4 the remainder wraps, 6 % 7 = 6 and 7 % 7 = 0, giving entries 7 and 1.
            const auto& look = looks[1 + (d * 2 + k) % (looks.size() - 1)];
            cells.push_back(
                FigureCell(assets, dancers[d], {look.first, look.second}, k == 0 ? "pose" : "idle", 0.5f, false));
        }
    }
}

// The teacher, the other clips, then dancers on the pole to the end of the row.
void AddOtherClipCells(const std::filesystem::path& assets, std::vector<Cell>& cells) {
    cells.push_back(FigureCell(assets, "teacher", {}, "idle", 0.3f, false));
    for (const char* clip : {"up", "Kiss", "down", "out"})
        cells.push_back(FigureCell(assets, "player2", {"suit_000_02", "shoes_000_02"}, clip, 0.5f, false));
    cells.push_back(FigureCell(assets, "player3", {"suit_000_04", "shoes_000_03"}, "dance_idle", 0.25f, true));
    cells.push_back(FigureCell(assets, "player4", {"suit_000_08", "shoes_000_08"}, "MoneyUp", 1.0f, true));
    // Counting cells is the same as counting columns here because each cell so far is one wide;
    // the wide set cells must therefore be added afterwards. With 60 cells before this function
    // and seven added above, five more bring the total to 72, nine full rows.
    while (cells.size() % kColumns != 0)
        cells.push_back(FigureCell(assets, "player1", {"suit_000_01", "shoes_000_01"}, "dance_idle", 0.5f, true));
}

// Both stage sets, half the sheet wide each, a dancer in place (and the teacher beside her in the dressing room).
void AddSetCells(const std::filesystem::path& assets, std::vector<Cell>& cells) {
    for (const char* set : {"models/Scene01", "models/Scene02"}) {
        Cell cell;
        const bool show = std::string(set) == "models/Scene02";
        // Two cells of four columns fill one row between them.
        cell.span = kColumns / 2;
        cell.build = [=, &assets](engine::Engine&) {
            if (auto s = LoadModel(assets, set)) Place(*s);
            auto model = LoadModel(assets, "models/player1");
            auto clips = LoadModel(assets, kClipsPath);
            if (model && clips) {
                engine::SceneObject& figure = Place(*model);
                for (const char* item : {"suit_000_01", "shoes_000_01"})
                    if (auto m = LoadModel(assets, item)) Dress(figure, *m);
                // The time here is in seconds, not a fraction of the clip as in FigureCell.
                if (auto c = clips->FindClip(show ? "dance_idle" : "idle")) PoseAt(figure, *c, 0.3f);
            }
            if (!show)
                if (auto t = LoadModel(assets, "models/teacher")) {
                    engine::SceneObject& teacher = Place(*t);
                    teacher.GetNode().SetLocalPosition({-1.7f, 0.0f, -0.7f});
                    if (clips)
                        if (auto c = clips->FindClip("dance_idle")) PoseAt(teacher, *c, 0.8f);
                }
        };
        cell.eye = show ? glm::vec3(0.0f, 2.0f, 6.0f) : glm::vec3(0.0f, 1.7f, 5.5f);
        cell.target = show ? glm::vec3(0.0f, 1.4f, 0.0f) : glm::vec3(0.0f, 1.2f, -1.0f);
        cells.push_back(cell);
    }
}

// Where each cell goes on the sheet: cells fill a row left to right and one too wide for what is left starts the
// next row.
struct Layout {
    std::vector<std::pair<int, int>> places;  // row, column of each cell
    int rows = 0;
};

// Gives one place per cell, in the same order, so the two lists share their indices. A cell of
// span 4 arriving at column 6 would need 10 columns and moves to column 0 of the next row; one
// arriving at column 4 just fits. An empty list still counts as one row.
Layout LayOut(const std::vector<Cell>& cells) {
    Layout layout;
    int row = 0, column = 0;
    for (const Cell& c : cells) {
        if (column + c.span > kColumns) {
            ++row;
            column = 0;
        }
        layout.places.emplace_back(row, column);
        column += c.span;
    }
    layout.rows = row + 1;
    return layout;
}

// Draws one cell in a fresh engine (camera, ambient and one key light, then the cell's scene) and copies the frame
// into the sheet with its bottom-left corner at (x0, y0).
bool DrawCell(engine::Window& window, const Cell& c, engine::Texture& sheet, int x0, int y0, std::string& error) {
    // The window and the screen size are set before the engine exists, so the renderer attaches at
    // the size of this cell: 180 by 270, or 720 by 270 for a span of four.
    const int w = kCellW * c.span, h = kCellH;
    window.SetSize(w, h);
    engine::Platform::SetScreenSize(w, h);
    engine::Engine engine;
    auto& renderer = engine.GetSubsystem<engine::Renderer>();
    if (!renderer.Attach(window)) {
        error = "the renderer cannot attach";
        return false;
    }
    // The ambient colour is shared by all lights and not stored in the scene, so it is set again
    // for each cell.
    engine::Light::ambientColor = {0.42f, 0.36f, 0.48f, 1.0f};
    engine::SceneObject& cam = engine.CreateObject("Camera");
    auto& camera = cam.AddComponent<engine::Camera>();
    camera.backgroundColor = c.background;
    camera.fieldOfView = c.span > 1 ? 50.0f : 40.0f;
    cam.GetNode().SetPosition(c.eye);
    cam.GetNode().LookAt(c.target);
    engine::SceneObject& light = engine.CreateObject("Light");
    auto& l = light.AddComponent<engine::Light>();
    l.intensity = 0.85f;
    light.GetNode().SetPosition({1.5f, 4.0f, 4.0f});
    light.GetNode().LookAt({0.0f, 1.0f, 0.0f});
    // The scene has to be complete before the frame is rendered, and the capture must come before
    // the engine goes out of scope at the end of this function.
    c.build(engine);
    renderer.RenderFrame();
    std::shared_ptr<engine::Texture> frame = renderer.CaptureFrame();
    if (!frame) {
        error = "no frame";
        return false;
    }
    // Copies row by row because the sheet's rows are longer than the frame's. Four bytes make a
    // pixel, and the limits on height and width keep a frame smaller than the cell from being read
    // past its end.
    for (int y = 0; y < h && y < frame->Height(); ++y)
        std::memcpy(&sheet.RawData()[(static_cast<size_t>(y0 + y) * sheet.Width() + x0) * 4],
                    &frame->RawData()[static_cast<size_t>(y) * frame->Width() * 4],
                    static_cast<size_t>(std::min(w, frame->Width())) * 4);
    return true;
}

bool WritePng(const engine::Texture& sheet, const std::filesystem::path& png, std::string& error) {
    const std::vector<std::uint8_t> bytes = sheet.EncodeToPNG();
    std::error_code ec;
    // A failure here is not reported by itself, as `ec` is ignored; a folder that could not be
    // made shows up when the file cannot be opened, which the stream test below catches.
    std::filesystem::create_directories(png.parent_path(), ec);
    std::ofstream out(png, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        error = "cannot write " + png.string();
        return false;
    }
    return true;
}

}  // namespace

bool WriteContactSheet(const std::filesystem::path& assets, const std::filesystem::path& png, std::string& error) {
    engine::Window window({.width = kCellW, .height = kCellH, .headless = true});
    if (!window.IsOpen()) {
        error = "no GL ES 3.0 context: " + window.Error();
        return false;
    }
    // Checks one file of each kind before drawing starts. Other models and garments are not
    // checked, and their absence just leaves something out of a cell.
    for (const std::string& f : {std::string(kClipsPath), std::string("models/player1"), std::string("models/Scene02")})
        if (!std::filesystem::exists(assets / (f + ".glb"))) {
            error = "missing " + (assets / (f + ".glb")).string();
            return false;
        }

    std::vector<Cell> cells;
    AddMoveCells(assets, cells);
    AddDancerCells(assets, cells);
    AddOtherClipCells(assets, cells);
    AddSetCells(assets, cells);

    const Layout layout = LayOut(cells);
    // With the present cells the layout has ten rows, so the sheet is 1440 by 2700 pixels.
    engine::Texture sheet(kColumns * kCellW, layout.rows * kCellH, engine::TextureFormat::RGBA32);
    for (size_t i = 0; i < cells.size(); ++i) {
        const auto [row, column] = layout.places[i];
        // Rows of both count from the bottom; the sheet's first row of cells is at its top.
        if (!DrawCell(window, cells[i], sheet, column * kCellW, (layout.rows - 1 - row) * kCellH, error)) return false;
    }
    return WritePng(sheet, png, error);
}

}  // namespace artpreview
