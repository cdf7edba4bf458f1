/*
 * Supplies the parts of data assets that need no template: a short type name cut from the
 * demangled one, and the JSON object that LoadFromFile reads members from.
 */
#include "engine/resources/DataAsset.h"

#include "engine/resources/JsonFile.h"
#include "engine/resources/Resources.h"

#include <cxxabi.h>

#include <cstdlib>

namespace engine::detail {

std::string SimpleTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates with malloc, so the buffer is freed here, once copied; free accepts
    // null.
    std::free(demangled);
    // "Brindle::DebugSettings" and "core::Box<int>" become "DebugSettings" and "Box".
    if (const size_t angle = name.find('<'); angle != std::string::npos) name.erase(angle);
    // Template arguments had to go first: in "core::Box<ui::Item>" the last "::" lies inside the
    // brackets and would leave "Item>".
    if (const size_t colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
    return name;
}

std::optional<nlohmann::json> ReadDataAssetFile(const std::filesystem::path& file, std::string& label) {
    label = Resources::DisplayName(file);
    auto document = ReadJsonFile(file, label);
    if (!document) return std::nullopt;
    if (!document->is_object()) {
        Log::Error("{}: a data asset is one JSON object of named values", label);
        return std::nullopt;
    }
    return document;
}

}  // namespace engine::detail
