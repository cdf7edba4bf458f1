/*
 * Builds the list of assets a day will need and loads them one by one ahead of use. DayPreloadList
 * gathers names from the item table and the scene, dropping empty and repeated ones, and its order
 * becomes the load order. PreloadAhead walks such a list as a sequence, and the UploadAhead
 * helpers pass on the textures and meshes found in what was loaded. The two halves share no state
 * beyond the list itself.
 */
#include "game/flow/Preload.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/media/Material.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/RenderBackend.h"
#include "engine/media/Sprite.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/ui/Image.h"
#include "game/audio/ScreenMusic.h"
#include "game/tables/ItemUnlockGLD.h"

#include <algorithm>
#include <utility>

namespace {

// The move list shows the three pictures of the move buttons' rows beside the moves' own icons.
constexpr int kMoveRowIcons = 3;

// Accepts null, so callers can pass the result of a failed load or an image without a sprite
// straight in.
void UploadAhead(const engine::Sprite* sprite) {
    if (sprite != nullptr) engine::UploadAhead(sprite->GetTexture());
}

// The pictures and meshes a template's copies draw.
void UploadAhead(const engine::Template& prefab) {
    const engine::SceneObject* root = prefab.Root();
    if (root == nullptr) return;
    for (const engine::Image* image : root->GetComponentsInChildren<engine::Image>(true))
        UploadAhead(image->sprite.get());
    for (const engine::RendererBase* renderer : root->GetComponentsInChildren<engine::RendererBase>(true)) {
        engine::UploadAhead(renderer->DrawnMesh());
        for (const auto& material : renderer->sharedMaterials)
            if (material) engine::UploadAhead(material->baseColorTexture);
    }
}

}  // namespace

std::vector<PreloadItem> DayPreloadList() {
    using Kind = PreloadItem::Kind;
    std::vector<PreloadItem> items;
    // An entry repeats only if both kind and path match: two screens with the same clip give one
    // entry, while a template and a sprite of the same name stay two.
    const auto add = [&](Kind kind, std::string path) {
        if (path.empty()) return;
        const bool listed = std::any_of(items.begin(), items.end(), [&](const PreloadItem& item) {
            return item.kind == kind && item.path == path;
        });
        if (!listed) items.push_back({kind, std::move(path)});
    };
    const ItemUnlockGLD& table = ItemUnlockGLD::GetInstance();
    add(Kind::Template, "CreatePoleDanceUIButton");
    for (int move : table.GetDanceListInRank()) add(Kind::Sprite, std::to_string(move));
    for (int row = 1; row <= kMoveRowIcons; ++row) add(Kind::Sprite, "Top" + std::to_string(row));
    add(Kind::Template, "DressAndShoesItem");
    for (std::string& suit : table.GetSuitListInRank()) add(Kind::Sprite, std::move(suit));
    for (std::string& shoes : table.GetShoesListInRank()) add(Kind::Sprite, std::move(shoes));
    for (const ScreenMusic* music : engine::Engine::Current().FindObjectsOfType<ScreenMusic>(true))
        add(Kind::AudioClip, music->clip);
    add(Kind::Template, "Money");
    add(Kind::Template, "UnlockItem");
    // The unlock panel shows a move by the picture of its entry's name ("Pose 4").
    for (int move : table.GetDanceListInRank()) add(Kind::Sprite, "Pose " + std::to_string(move));
    return items;
}

// The list is taken by value so that the coroutine owns it across its suspensions; a reference
// could outlive the caller's vector.
engine::Sequence PreloadAhead(std::vector<PreloadItem> items) {
    for (const PreloadItem& item : items) {
        // Waiting comes before the load, so even the first asset is loaded after a frame has
        // passed, and twenty items take twenty frames.
        co_await engine::WaitNextFrame();
        switch (item.kind) {
            case PreloadItem::Kind::Template:
                if (const auto prefab = engine::Resources::Load<engine::Template>(item.path)) UploadAhead(*prefab);
                break;
            case PreloadItem::Kind::Sprite:
                UploadAhead(engine::Resources::Load<engine::Sprite>(item.path).get());
                break;
            case PreloadItem::Kind::AudioClip:
                (void)engine::Resources::Load<engine::AudioClip>(item.path);
                break;
        }
    }
}
