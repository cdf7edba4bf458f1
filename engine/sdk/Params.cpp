/*
 * Keeps parameters in a flat vector searched from the front, so keys stay unique and in the order
 * they were first set.
 */
#include "engine/sdk/Params.h"

namespace engine::sdk {

Params::Params(std::initializer_list<Entry> entries) {
    for (const auto& [key, value] : entries) Set(key, value);
}

Params& Params::Set(std::string_view key, ParamValue value) {
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return *this;
        }
    }
    m_entries.emplace_back(std::string(key), std::move(value));
    return *this;
}

// The pointer leads into the vector, so a later Set that appends can invalidate it.
const ParamValue* Params::Find(std::string_view key) const {
    for (const auto& entry : m_entries)
        if (entry.first == key) return &entry.second;
    return nullptr;
}

}  // namespace engine::sdk
