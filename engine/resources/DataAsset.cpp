/*
 * Gives the DataAssetOf templates their non-template half: the type's name, and a parsed file
 * whose label LoadFromFile then passes to its SceneReader.
 */
#include "engine/resources/DataAsset.h"

#include "engine/core/TypeName.h"
#include "engine/resources/JsonFile.h"
#include "engine/resources/Resources.h"

#include <cstdlib>

namespace engine::detail {

std::string SimpleTypeName(const std::type_info& type) {
    // The engine:: qualifier matters: unqualified, this would call itself without end.
    return engine::SimpleTypeName(type);
}

std::optional<nlohmann::json> ReadDataAssetFile(const std::filesystem::path& file, std::string& label) {
    label = Resources::DisplayName(file);
    auto document = ReadJsonFile(file, label);
    if (!document) return std::nullopt;
    // Valid JSON such as [1, 2] parses but has no named members to read, so it stops here.
    if (!document->is_object()) {
        Log::Error("{}: a data asset is one JSON object of named values", label);
        return std::nullopt;
    }
    return document;
}

}  // namespace engine::detail
