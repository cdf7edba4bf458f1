#pragma once
// A name-to-number dictionary that remembers the order its entries were added in (the order of the table's rows).
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class GLDOrderedDic {
public:
    using Entry = std::pair<std::string, int>;

    // Adds `pKey` → `pValue` at the end; false, and nothing changes, when the key is already there.
    bool Add(const std::string& pKey, int pValue) {
        if (!m_index.try_emplace(pKey, m_entries.size()).second) return false;
        m_entries.emplace_back(pKey, pValue);
        return true;
    }

    [[nodiscard]] std::optional<int> TryGetValue(const std::string& pKey) const {
        const auto it = m_index.find(pKey);
        if (it == m_index.end()) return std::nullopt;
        return m_entries[it->second].second;
    }

    [[nodiscard]] bool ContainsKey(const std::string& pKey) const { return m_index.contains(pKey); }
    [[nodiscard]] int Count() const { return static_cast<int>(m_entries.size()); }

    // The entries in adding order.
    [[nodiscard]] const std::vector<Entry>& Entries() const { return m_entries; }
    [[nodiscard]] auto begin() const { return m_entries.begin(); }
    [[nodiscard]] auto end() const { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, size_t> m_index;
};
