#pragma once
// The settings assets of the build and content tooling ("BuildConfig", "GLD/_ComFileSyncTool"): read on demand,
// never by the running game's own code.
//
// A tool record holds plain members and one list of items. A bad plain member is one error line and keeps its
// default; the list is read item by item, and an item with a bad member is one error line and is left out, so
// that a typo in one platform or table never hands the tooling a half-default item in its place.
#include "engine/core/Log.h"
#include "engine/resources/DataAsset.h"
#include "engine/resources/FieldCodec.h"
#include "engine/resources/JsonFile.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneReader.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ToolSettings {
public:
    // A tool record of type T from its file; `listKey` names the member `list` in the file.
    template <typename T, typename Item>
    static std::shared_ptr<T> LoadFromFile(const std::filesystem::path& file, std::string_view listKey,
                                           std::vector<Item> T::*list) {
        std::string label;
        const auto document = engine::detail::ReadDataAssetFile(file, label);
        if (!document) return nullptr;
        auto asset = std::make_shared<T>();
        const std::string name = file.filename().string();
        asset->SetName(name.substr(0, name.find('.')));
        engine::SceneReader reader(label);

        nlohmann::json members = *document;
        members.erase(std::string(listKey));
        if constexpr (engine::Record<T>) {
            (void)engine::ReadRecordMembers(members, *asset, reader, true);
        } else {
            // A record whose only member is its list.
            for (const auto& member : members.items()) {
                if (engine::SceneReader::IsComment(member.key())) continue;
                auto scope = reader.Enter(member.key());
                reader.Error("unknown field '{}'", member.key());
            }
        }

        const auto found = document->find(listKey);
        if (found == document->end()) return asset;
        auto scope = reader.Enter(listKey);
        if (!found->is_array()) {
            reader.Error("expected an array, got {}", engine::JsonExcerpt(*found));
            return asset;
        }
        std::vector<Item> items;
        for (size_t i = 0; i < found->size(); ++i) {
            auto itemScope = reader.Enter(i);
            Item item;
            if (engine::FieldCodec<Item>::Read((*found)[i], item, reader)) items.push_back(std::move(item));
        }
        (*asset).*list = std::move(items);
        return asset;
    }

    // The asset at `path` for a record's Instance(): null while it is missing (one error line each time it is asked
    // for, so it is looked for again) or unreadable (the loader's line). A cached asset that was destroyed is read
    // again from its file.
    template <typename T>
    static std::shared_ptr<const T> Load(std::string_view path) {
        const auto file = engine::Resources::FindFile(path, T::kExtensions);
        if (!file) {
            engine::Log::Error("{}->Instance: can NOT find settings asset [{}]", T::TypeName(), path);
            return nullptr;
        }
        std::shared_ptr<const T> asset = engine::Resources::Load<T>(path);
        if (asset && asset->IsDestroyed()) asset = T::LoadFromFile(*file);
        return asset;
    }
};
