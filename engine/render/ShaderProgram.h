#pragma once
// A linked GLSL ES 3.00 program with its uniform locations looked up once by name. A uniform keeps its value
// in the program between draws and frames, so a Set that would store the value the uniform already holds is
// skipped (arrays of more than 16 words, such as bone palettes, are always sent).
#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    ShaderProgram(ShaderProgram&& other) noexcept;
    ShaderProgram& operator=(ShaderProgram&& other) noexcept;

    // Compiles and links; on failure logs the compiler's lines under `name` and returns false.
    // `defines` are inserted after the version line ("#define SKINNED\n").
    bool Build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
               std::string_view defines = {});
    [[nodiscard]] bool Valid() const { return m_program != 0; }
    // Programs built so far by every ShaderProgram (a frame that builds one stalls on the compiler).
    [[nodiscard]] static std::int64_t BuildCount() { return s_builds; }
    [[nodiscard]] unsigned Id() const { return m_program; }
    void Use() const;
    void Release();

    // -1 when the program has no such active uniform.
    [[nodiscard]] int Location(std::string_view uniform) const;
    void Set(std::string_view uniform, int value) const;
    void Set(std::string_view uniform, float value) const;
    void Set(std::string_view uniform, const glm::vec3& value) const;
    void Set(std::string_view uniform, const glm::vec4& value) const;
    void Set(std::string_view uniform, const glm::mat3& value) const;
    void Set(std::string_view uniform, const glm::mat4& value) const;
    void Set(std::string_view uniform, std::span<const glm::vec3> values) const;
    void Set(std::string_view uniform, std::span<const glm::mat4x3> values) const;

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    // The words a uniform holds now (up to a 4x4 matrix), by location; false when not known yet.
    struct Held {
        bool known = false;
        std::array<std::uint32_t, 16> words{};
    };
    // True when the uniform at `location` already holds these words; otherwise remembers them.
    bool Holds(int location, const void* words, size_t count) const;

    static inline std::int64_t s_builds = 0;
    unsigned m_program = 0;
    mutable std::unordered_map<std::string, int, NameHash, std::equal_to<>> m_locations;
    mutable std::vector<Held> m_held;
};

}  // namespace engine
