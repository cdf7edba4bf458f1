#pragma once
// Data assets: settings a game object owns as an asset (loaded from a *.asset.json or made in memory), that it
// can copy into an instance of its own to change, and that can be destroyed and then read as gone, like a scene
// object. A type derives from DataAssetOf<itself> and lists its members for the file with RecordFields:
//
//     struct DebugSettings : engine::DataAssetOf<DebugSettings> {
//         bool isEnabled = false;
//         int startLevel = 1;
//     };
//     template <> struct engine::RecordFields<DebugSettings> {
//         static constexpr auto fields = std::tuple{engine::RecordField{"isEnabled", &DebugSettings::isEnabled},
//                                                   engine::RecordField{"startLevel", &DebugSettings::startLevel}};
//     };
//
//     auto shared = engine::Resources::Load<DebugSettings>("debug/debug_settings");   // shared, read-only
//     std::shared_ptr<DebugSettings> mine = engine::Instantiate(*shared);             // a mutable copy
//     auto fresh = DebugSettings::Create();                                           // empty, in memory
//     engine::IsNullOrDestroyed(mine.get());                                          // false until Destroy()
//     DebugSettings::TypeName();                                                      // "DebugSettings"
#include "engine/core/Object.h"
#include "engine/resources/FieldCodec.h"
#include "engine/resources/SceneReader.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

namespace engine {

class DataAsset : public Object {
public:
    DataAsset() = default;
    // A copy is a new asset: alive, with the same name and values.
    DataAsset(const DataAsset& other) : Object(other), m_name(other.m_name) {}
    DataAsset& operator=(const DataAsset&) = delete;
    ~DataAsset() override = default;

    // The file's name without its extension, or the type's name for an asset made in memory.
    [[nodiscard]] const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    // A mutable copy of the same type.
    [[nodiscard]] virtual std::shared_ptr<DataAsset> CloneAsset() const = 0;

    // Marks it gone: handles and IsNullOrDestroyed see it so; the memory lives on while someone holds it.
    void Destroy() const { EndLife(); }
    [[nodiscard]] bool IsDestroyed() const { return !IsAlive(); }

private:
    std::string m_name;
};

// The engine's test for engine objects: scene objects, components and data assets.
[[nodiscard]] inline bool IsNullOrDestroyed(const Object* object) {
    return !object || !object->IsAlive();
}
template <typename T>
[[nodiscard]] bool IsNullOrDestroyed(const std::shared_ptr<T>& object) {
    return IsNullOrDestroyed(object.get());
}

namespace detail {
// The class's own name without namespaces or template arguments ("DebugSettings").
std::string SimpleTypeName(const std::type_info& type);
// Reads a settings file's object into `reader`'s context; nullopt after one error line.
std::optional<nlohmann::json> ReadDataAssetFile(const std::filesystem::path& file, std::string& label);
}  // namespace detail

template <typename T>
class DataAssetOf : public DataAsset {
public:
    static constexpr std::array<std::string_view, 1> kExtensions{".asset.json"};

    [[nodiscard]] static std::string TypeName() { return detail::SimpleTypeName(typeid(T)); }

    // An empty asset in memory, named after its type.
    [[nodiscard]] static std::shared_ptr<T> Create() {
        auto asset = std::make_shared<T>();
        asset->SetName(TypeName());
        return asset;
    }

    // Members the file leaves out keep T's defaults; a bad member is one error line and keeps its default.
    static std::shared_ptr<T> LoadFromFile(const std::filesystem::path& file) {
        std::string label;
        const auto document = detail::ReadDataAssetFile(file, label);
        if (!document) return nullptr;
        auto asset = std::make_shared<T>();
        const std::string name = file.filename().string();
        asset->SetName(name.substr(0, name.find('.')));
        if constexpr (Record<T>) {
            SceneReader reader(label);
            (void)ReadRecordMembers(*document, *asset, reader, true);
        }
        return asset;
    }

    [[nodiscard]] std::shared_ptr<DataAsset> CloneAsset() const override { return Clone(); }
    [[nodiscard]] std::shared_ptr<T> Clone() const { return std::make_shared<T>(static_cast<const T&>(*this)); }
};

// A mutable copy of a (shared, read-only) data asset.
template <typename T>
requires std::is_base_of_v<DataAsset, T> std::shared_ptr<T> Instantiate(const T& asset) {
    return asset.Clone();
}

}  // namespace engine
