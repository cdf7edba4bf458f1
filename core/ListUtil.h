#pragma once
// List helpers.
#include "engine/core/Random.h"

#include <vector>

namespace core {

class ListUtil {
public:
    // count copies of value (none for a count of zero or less).
    template <typename T>
    static std::vector<T> Create(int count, const T& value) {
        return std::vector<T>(count > 0 ? static_cast<std::size_t>(count) : 0, value);
    }
    template <typename T>
    static std::vector<T> CreateArray(int count, const T& value) {
        return Create(count, value);
    }
    // A uniformly drawn element; the type's default for an absent or empty list.
    template <typename T>
    static T GetRandomItem(const std::vector<T>* list) {
        if (!list || list->empty()) return T{};
        return (*list)[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(list->size())))];
    }
    template <typename T>
    static T GetRandomItem(const std::vector<T>& list) {
        return GetRandomItem(&list);
    }
};

}  // namespace core
