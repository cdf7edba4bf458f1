#pragma once
// Dictionary helpers. The pointer forms take a dictionary that may be absent.
#include <functional>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>

namespace core {

class DictionaryUtil {
public:
    // key = keyFunc(item), value = item; on a repeated key the first item wins.
    template <typename Range, typename KeyFunc>
    static auto Create(const Range& values, KeyFunc keyFunc) {
        return Create(values, keyFunc, [](const auto& item) { return item; });
    }
    template <typename Range, typename KeyFunc, typename ValueFunc>
    static auto Create(const Range& contents, KeyFunc keyFunc, ValueFunc valueFunc) {
        using Item = decltype(*std::begin(contents));
        using Key = std::decay_t<std::invoke_result_t<KeyFunc&, Item>>;
        using Value = std::decay_t<std::invoke_result_t<ValueFunc&, Item>>;
        std::unordered_map<Key, Value> dict;
        dict.reserve(static_cast<std::size_t>(std::distance(std::begin(contents), std::end(contents))));
        for (const auto& item : contents) dict.try_emplace(keyFunc(item), valueFunc(item));
        return dict;
    }
    // An absent input gives an absent dictionary.
    template <typename Range, typename KeyFunc>
    static auto Create(const Range* values, KeyFunc keyFunc) -> std::optional<decltype(Create(*values, keyFunc))> {
        if (!values) return std::nullopt;
        return Create(*values, keyFunc);
    }
    template <typename Range, typename KeyFunc, typename ValueFunc>
    static auto Create(const Range* contents, KeyFunc keyFunc, ValueFunc valueFunc)
        -> std::optional<decltype(Create(*contents, keyFunc, valueFunc))> {
        if (!contents) return std::nullopt;
        return Create(*contents, keyFunc, valueFunc);
    }

    // The value, or the value type's default when the key or the dictionary is absent.
    template <typename Map>
    static typename Map::mapped_type GetValue(const Map* dict, const typename Map::key_type& key) {
        if (!dict) return typename Map::mapped_type{};
        auto it = dict->find(key);
        return it == dict->end() ? typename Map::mapped_type{} : it->second;
    }
    template <typename Map>
    static typename Map::mapped_type GetValue(const Map& dict, const typename Map::key_type& key) {
        return GetValue(&dict, key);
    }

    // The value, else a new one added under the key; nullptr for an absent dictionary.
    template <typename Map>
    static typename Map::mapped_type* GetOrAddNewValue(Map* dict, const typename Map::key_type& key) {
        if (!dict) return nullptr;
        return &dict->try_emplace(key).first->second;
    }
    // The value, else the type's default added under the key.
    template <typename Map>
    static typename Map::mapped_type& GetOrAddDefaultValue(Map& dict, const typename Map::key_type& key) {
        return dict.try_emplace(key, typename Map::mapped_type{}).first->second;
    }

    // Every entry in enumeration order; nothing for an absent dictionary or an empty action.
    template <typename Map>
    static void ForEach(
        const Map* dict,
        const std::function<void(const typename Map::key_type&, const typename Map::mapped_type&)>& action) {
        if (!dict || !action) return;
        for (const auto& [key, value] : *dict) action(key, value);
    }
    template <typename Map>
    static void ForEach(const Map* dict, const std::function<void(const typename Map::mapped_type&)>& action) {
        if (!dict || !action) return;
        for (const auto& entry : *dict) action(entry.second);
    }
    template <typename Map>
    static void ForEach(
        const Map& dict,
        const std::function<void(const typename Map::key_type&, const typename Map::mapped_type&)>& action) {
        ForEach(&dict, action);
    }
    template <typename Map>
    static void ForEach(const Map& dict, const std::function<void(const typename Map::mapped_type&)>& action) {
        ForEach(&dict, action);
    }
};

}  // namespace core
