#pragma once
// A hash set stored as one list; loading adds every element again, so duplicates in a file collapse.
#include "engine/archive/ArchiveField.h"

#include <unordered_set>
#include <vector>

namespace core {

template <typename T>
class SerializableHashSet : public std::unordered_set<T> {
public:
    void OnBeforeSerialize() {
        values.clear();
        values.reserve(this->size());
        for (const T& value : *this) values.push_back(value);
    }

    void OnAfterDeserialize() {
        this->clear();
        for (const T& value : values) this->insert(value);
    }

    [[nodiscard]] const std::vector<T>& SerializedValues() const { return values; }

    template <typename Archive>
    void save(Archive& archive) const {
        SerializableHashSet copy(*this);
        copy.OnBeforeSerialize();
        archive(engine::ArchiveField("values", copy.values));
    }
    template <typename Archive>
    void load(Archive& archive) {
        archive(engine::ArchiveField("values", values));
        OnAfterDeserialize();
    }

private:
    std::vector<T> values;
};

}  // namespace core
