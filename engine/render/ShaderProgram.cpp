/*
 * Turns GLSL source into a linked program and then avoids repeated driver calls for its uniforms.
 * Build inserts the defines, compiles both stages and links them; each Set finds the location
 * through Location, and most overloads ask Holds whether the value is already there. Use must come
 * before Set, because glUniform writes to whichever program is current while the caches belong to
 * this object. Both caches describe one linked program and are dropped with it in Release.
 */
#include "engine/render/ShaderProgram.h"

#include "engine/core/Log.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <cstring>
#include <utility>

namespace engine {
namespace {

std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the terminating null, which the loop below strips together with
    // trailing newlines.
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, text.data());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    return text;
}

std::string ProgramLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, text.data());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    return text;
}

// The version line must stay first, so the defines go right after it.
std::string WithDefines(std::string_view source, std::string_view defines) {
    // "#version 300 es" followed by its newline gets the defines at the start of the second line.
    // They must end in a newline themselves, or the next source line would join the last define.
    // Source without a complete version line gets them at the very front.
    std::string text(source);
    if (defines.empty()) return text;
    const size_t lineEnd = text.find('\n');
    if (text.rfind("#version", 0) == 0 && lineEnd != std::string::npos)
        text.insert(lineEnd + 1, std::string(defines));
    else
        text.insert(0, std::string(defines));
    return text;
}

// Returns a shader the caller must delete, or 0 with `error` filled; a driver that gives no log
// still yields a message.
GLuint Compile(GLenum type, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    // Starts as false so that a failed glCreateShader, for which the query writes nothing, is
    // treated as a compile error.
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = ShaderLog(shader);
        if (error.empty()) error = "compile failed";
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    Release();
}

// Leaves the source with id 0, so its destructor does not delete the program that now belongs
// here.
ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept
    : m_program(std::exchange(other.m_program, 0)),
      m_locations(std::move(other.m_locations)),
      m_held(std::move(other.m_held)) {}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
    if (this != &other) {
        // Frees the program held so far, which would leak once its id is overwritten; the self
        // check keeps this from destroying the value being assigned.
        Release();
        m_program = std::exchange(other.m_program, 0);
        m_locations = std::move(other.m_locations);
        m_held = std::move(other.m_held);
    }
    return *this;
}

// Can be called repeatedly, since id 0 is skipped. Locations and held values must go too: another
// program may number its uniforms differently and starts with its own values.
void ShaderProgram::Release() {
    if (m_program != 0) glDeleteProgram(m_program);
    m_program = 0;
    m_locations.clear();
    m_held.clear();
}

bool ShaderProgram::Build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
                          std::string_view defines) {
    // The old program goes first, so a failed rebuild leaves the object invalid and not running
    // the previous shader.
    Release();
    std::string error;
    const GLuint vs = Compile(GL_VERTEX_SHADER, WithDefines(vertexSource, defines), error);
    if (vs == 0) {
        Log::Error("Shader '{}': vertex stage does not compile: {}", name, error);
        return false;
    }
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, WithDefines(fragmentSource, defines), error);
    if (fs == 0) {
        glDeleteShader(vs);
        Log::Error("Shader '{}': fragment stage does not compile: {}", name, error);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Shaders still attached are only marked for deletion here; GL frees them when the program
    // itself is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The log has to be read before the program is deleted.
        Log::Error("Shader '{}' does not link: {}", name, ProgramLog(program));
        glDeleteProgram(program);
        return false;
    }
    m_program = program;
    ++s_builds;
    return true;
}

void ShaderProgram::Use() const {
    glUseProgram(m_program);
}

// A missing uniform is cached as -1 as well, so the driver is asked once per name. The string copy
// is made only on a miss, because GL needs a null-terminated name and a string_view does not
// promise one.
int ShaderProgram::Location(std::string_view uniform) const {
    if (m_program == 0) return -1;
    if (auto it = m_locations.find(uniform); it != m_locations.end()) return it->second;
    std::string key(uniform);
    const int location = glGetUniformLocation(m_program, key.c_str());
    m_locations.emplace(std::move(key), location);
    return location;
}

// `location` must not be negative and `count` must not exceed 16, the size of Held::words. The new
// words are recorded before they are sent, so a caller that gets false must send them.
bool ShaderProgram::Holds(int location, const void* words, size_t count) const {
    // Locations are small numbers on every driver we know; past a bound a uniform is simply always sent.
    constexpr int kMostTracked = 1024;
    if (location >= kMostTracked) return false;
    if (static_cast<size_t>(location) >= m_held.size()) m_held.resize(static_cast<size_t>(location) + 1);
    Held& held = m_held[static_cast<size_t>(location)];
    const size_t bytes = count * sizeof(std::uint32_t);
    // `known` keeps a fresh, zero-filled entry from matching a zero that was never sent. The
    // comparison is by bits, so 0.0 and -0.0 count as different and are sent again.
    if (held.known && std::memcmp(held.words.data(), words, bytes) == 0) return true;
    std::memcpy(held.words.data(), words, bytes);
    held.known = true;
    return false;
}

void ShaderProgram::Set(std::string_view uniform, int value) const {
    if (int l = Location(uniform); l >= 0 && !Holds(l, &value, 1)) glUniform1i(l, value);
}
void ShaderProgram::Set(std::string_view uniform, float value) const {
    if (int l = Location(uniform); l >= 0 && !Holds(l, &value, 1)) glUniform1f(l, value);
}
void ShaderProgram::Set(std::string_view uniform, const glm::vec3& value) const {
    if (int l = Location(uniform); l >= 0 && !Holds(l, glm::value_ptr(value), 3))
        glUniform3fv(l, 1, glm::value_ptr(value));
}
void ShaderProgram::Set(std::string_view uniform, const glm::vec4& value) const {
    if (int l = Location(uniform); l >= 0 && !Holds(l, glm::value_ptr(value), 4))
        glUniform4fv(l, 1, glm::value_ptr(value));
}
// GL_FALSE means no transposing: glm stores matrices by column, as GL expects.
void ShaderProgram::Set(std::string_view uniform, const glm::mat3& value) const {
    if (int l = Location(uniform); l >= 0 && !Holds(l, glm::value_ptr(value), 9))
        glUniformMatrix3fv(l, 1, GL_FALSE, glm::value_ptr(value));
}
void ShaderProgram::Set(std::string_view uniform, const glm::mat4& value) const {
    if (int l = Location(uniform); l >= 0 && !Holds(l, glm::value_ptr(value), 16))
        glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(value));
}
void ShaderProgram::Set(std::string_view uniform, std::span<const glm::vec3> values) const {
    if (values.empty()) return;
    const size_t words = values.size() * 3;
    const int l = Location(uniform);
    // The size test comes before Holds, which would otherwise write past its 16 words: five
    // vectors (15 words) are tracked, six (18 words) are always sent.
    if (l < 0 || (words <= Held{}.words.size() && Holds(l, glm::value_ptr(values[0]), words))) return;
    glUniform3fv(l, static_cast<GLsizei>(values.size()), glm::value_ptr(values[0]));
}
// Bypasses Holds whatever the length, so no held value is recorded for these uniforms.
void ShaderProgram::Set(std::string_view uniform, std::span<const glm::mat4x3> values) const {
    if (values.empty()) return;
    if (int l = Location(uniform); l >= 0)
        glUniformMatrix4x3fv(l, static_cast<GLsizei>(values.size()), GL_FALSE, glm::value_ptr(values[0]));
}

}  // namespace engine
