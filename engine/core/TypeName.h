#pragma once
// How messages name a C++ type: its own name, without namespaces or template arguments ("Texture", not
// "engine::Texture"; "NotAComponentType", not "(anonymous namespace)::NotAComponentType").
#include <string>
#include <typeindex>
#include <typeinfo>

namespace engine {

[[nodiscard]] std::string SimpleTypeName(std::type_index type);
[[nodiscard]] inline std::string SimpleTypeName(const std::type_info& type) {
    return SimpleTypeName(std::type_index(type));
}

}  // namespace engine
