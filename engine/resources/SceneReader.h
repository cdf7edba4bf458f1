#pragma once
// The context of one scene, template or settings file being read: where in the file we are (as a JSON
// pointer), the objects it has made so far by id, and the error lines that name both.
//
// Field codecs (engine/resources/FieldCodec.h) use it to resolve {"ref": ...} values and to report a bad value:
//     reader.Error("expected a number, got {}", value.type_name());
// gives "scenes/Game.scene.json: /objects/3/components/0/fields/speed: expected a number, got string".
#include "engine/core/Log.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;
class SceneObject;

class SceneReader {
public:
    // `file` names the file in messages (its path under the assets root, "scenes/Game.scene.json").
    explicit SceneReader(std::string file);
    SceneReader(const SceneReader&) = delete;
    SceneReader& operator=(const SceneReader&) = delete;

    [[nodiscard]] const std::string& File() const { return m_file; }

    // Steps into a member or an element of the value being read, for as long as the scope lives.
    class Scope {
    public:
        ~Scope() { m_reader.m_path.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        friend class SceneReader;
        explicit Scope(SceneReader& reader) : m_reader(reader) {}
        SceneReader& m_reader;
    };
    [[nodiscard]] Scope Enter(std::string_view key);
    [[nodiscard]] Scope Enter(size_t index);
    // Steps down a whole JSON pointer ("/common/godMode") at once.
    [[nodiscard]] Scope EnterPointer(std::string_view pointer);
    // The JSON pointer of the value being read ("" at the top of the file).
    [[nodiscard]] std::string Pointer() const;

    // One line "<file>: <pointer>: <message>". An error makes the read fail; a warning does not.
    template <typename... Args>
    void Error(fmt::format_string<Args...> format, Args&&... args) {
        Report(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    void Warning(fmt::format_string<Args...> format, Args&&... args) {
        Report(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
    }
    void Report(LogLevel level, std::string_view message);

    [[nodiscard]] bool Failed() const { return m_errorCount > 0; }
    [[nodiscard]] int ErrorCount() const { return m_errorCount; }
    // The first error line as it was logged, empty when there was none.
    [[nodiscard]] const std::string& FirstError() const { return m_firstError; }

    // A missing asset is a warning (the field stays empty) unless this is set; the content linter sets it.
    bool strictAssets = false;

    // Objects of this file by id, for references and parents.
    // False when the id is already taken.
    bool AddObject(const std::string& id, SceneObject& object);
    [[nodiscard]] SceneObject* FindObject(std::string_view id) const;

    // An instance placed from an asset that is missing: references into it read as none, with a warning.
    void AddPlaceholder(SceneObject& object) { m_placeholders.push_back(&object); }
    [[nodiscard]] bool IsPlaceholder(const SceneObject* object) const;

    // Reads a reference to an object of this file: null, {"ref": "id"}, or {"ref": "id", "path": "A/B"} for an
    // object below it by names (inside a nested instance). False (after an error) on a bad value or an id the
    // file does not define.
    bool ReadObjectRef(const nlohmann::json& value, SceneObject*& out);
    // Reads a reference to a component: null, or {"ref": "id", "component": "TypeName"} (with "path" as above).
    // Without "component" it is the object's first component that `accepts`. `wanted` names the field's type
    // in messages.
    bool ReadComponentRef(const nlohmann::json& value, const std::function<bool(Component&)>& accepts,
                          std::string_view wanted, Component*& out);
    // Reads an asset path: null (empty), "path" or {"asset": "path"}. False on a malformed or unsafe path.
    bool ReadAssetPath(const nlohmann::json& value, std::string& out);

    // Keys beginning with "//" are comments in every object of our files.
    [[nodiscard]] static bool IsComment(std::string_view key) { return key.starts_with("//"); }

private:
    std::string m_file;
    std::vector<std::string> m_path;
    int m_errorCount = 0;
    std::string m_firstError;
    std::unordered_map<std::string, SceneObject*> m_objects;
    std::vector<const SceneObject*> m_placeholders;

    // The object a reference value names; `found` false (after an error) when it cannot be resolved, true with
    // nullptr when it points into a placeholder (after a warning).
    SceneObject* ResolveReference(const nlohmann::json& value, bool allowComponent, bool& found);
};

}  // namespace engine
