#pragma once
// What a type's serialize function needs to take part in the value archives (engine/archive/ValueArchive.h): a
// field handed to the archive under a name, and the standard containers it may hold.
#include <cereal/cereal.hpp>
#include <cereal/types/vector.hpp>

#include <utility>

namespace engine {

template <typename T>
auto ArchiveField(const char* name, T&& value) {
    return cereal::make_nvp(name, std::forward<T>(value));
}

}  // namespace engine
