#pragma once
// The optional parameters of an analytics event: string keys in the order they were set, each
// holding an int, a float or a string.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine::sdk {

using ParamValue = std::variant<int, float, std::string>;

class Params {
public:
    using Entry = std::pair<std::string, ParamValue>;

    Params() = default;
    // Params{{"missionID", 3}, {"name", "intro"}}; a repeated key keeps its first place and its last value.
    Params(std::initializer_list<Entry> entries);

    // Replaces the value of a present key where it stands, else appends.
    Params& Set(std::string_view key, ParamValue value);
    [[nodiscard]] const ParamValue* Find(std::string_view key) const;

    [[nodiscard]] bool empty() const { return m_entries.empty(); }
    [[nodiscard]] std::size_t size() const { return m_entries.size(); }
    [[nodiscard]] auto begin() const { return m_entries.begin(); }
    [[nodiscard]] auto end() const { return m_entries.end(); }

    friend bool operator==(const Params&, const Params&) = default;

private:
    std::vector<Entry> m_entries;
};

}  // namespace engine::sdk
