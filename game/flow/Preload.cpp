#include "game/flow/Preload.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/media/Sprite.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/audio/ScreenMusic.h"
#include "game/tables/ItemUnlockGLD.h"

#include <algorithm>
#include <utility>

namespace {

// The move list shows the three pictures of the move buttons' rows beside the moves' own icons.
constexpr int kMoveRowIcons = 3;

}  // namespace

std::vector<PreloadItem> DayPreloadList() {
    using Kind = PreloadItem::Kind;
    std::vector<PreloadItem> items;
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
    return items;
}

engine::Sequence PreloadAhead(std::vector<PreloadItem> items) {
    for (const PreloadItem& item : items) {
        co_await engine::WaitNextFrame();
        switch (item.kind) {
            case PreloadItem::Kind::Template:
                (void)engine::Resources::Load<engine::Template>(item.path);
                break;
            case PreloadItem::Kind::Sprite:
                (void)engine::Resources::Load<engine::Sprite>(item.path);
                break;
            case PreloadItem::Kind::AudioClip:
                (void)engine::Resources::Load<engine::AudioClip>(item.path);
                break;
        }
    }
}
