#pragma once
// A dictionary that is stored as two lists, keys and values, so that any archive of lists can hold it.
//
// Saving fills the lists from the dictionary in its enumeration order; loading rebuilds the dictionary from the
// pairs at the same index. Surplus entries of the longer list are dropped, and a repeated key is reported and
// dropped (the first pair of that key stays), so a hand-edited file never takes the game down.
#include "engine/archive/ArchiveField.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace core {

template <typename TKey, typename TValue>
class SerializableDictionary : public std::unordered_map<TKey, TValue> {
public:
    void OnBeforeSerialize() {
        keys.clear();
        values.clear();
        keys.reserve(this->size());
        values.reserve(this->size());
        for (const auto& [key, value] : *this) {
            keys.push_back(key);
            values.push_back(value);
        }
    }

    void OnAfterDeserialize() {
        this->clear();
        const std::size_t count = std::min(keys.size(), values.size());
        for (std::size_t i = 0; i < count; ++i) {
            if (!this->try_emplace(keys[i], values[i]).second)
                engine::Log::Error(
                    "SerializableDictionary->OnAfterDeserialize: key at [{}] is ALREADY in the dictionary.", i);
        }
    }

    // The lists as they were last saved or loaded.
    [[nodiscard]] const std::vector<TKey>& SerializedKeys() const { return keys; }
    [[nodiscard]] const std::vector<TValue>& SerializedValues() const { return values; }

    // Archive hooks: the lists are what is written and read.
    template <typename Archive>
    void save(Archive& archive) const {
        SerializableDictionary copy(*this);
        copy.OnBeforeSerialize();
        archive(engine::ArchiveField("keys", copy.keys), engine::ArchiveField("values", copy.values));
    }
    template <typename Archive>
    void load(Archive& archive) {
        archive(engine::ArchiveField("keys", keys), engine::ArchiveField("values", values));
        OnAfterDeserialize();
    }

private:
    std::vector<TKey> keys;
    std::vector<TValue> values;
};

}  // namespace core
