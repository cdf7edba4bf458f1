#pragma once
// Turns a scene or template document into scene objects (the format is described in docs/scene-format.md).
//
// Objects are made in file order (an object with "instance" is a copy of a template or model, with its
// overrides of names and poses applied), then every component is added, then fields are read (so a reference
// may name any object or component of the file, or one inside a nested instance), then enabled and active
// flags are applied. The first fault in the file's own structure is one error line from the reader and
// nothing the build made is left behind; an override that names nothing in its instance is one error line
// and is skipped, and an instance of a missing asset is an empty object with a warning.
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/resources/SceneReader.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class SceneBuilder {
public:
    SceneBuilder(Engine& engine, SceneReader& reader) : m_engine(engine), m_reader(reader) {}

    // Scene objects inside one engine batch: their OnCreate/OnEnable run, in file order, when the outermost
    // batch closes. `roots` receives the file's root objects. False (nothing created) on any fault.
    bool BuildScene(const nlohmann::json& document, std::vector<Ref<SceneObject>>* roots = nullptr);

    // A prototype hierarchy that never runs hooks; the document must have exactly one root object, first.
    // nullptr on any fault.
    std::unique_ptr<SceneObject> BuildPrototype(const nlohmann::json& document);

private:
    struct Made;
    bool Build(const nlohmann::json& document, bool prototype, std::vector<Ref<SceneObject>>& roots,
               std::unique_ptr<SceneObject>& prototypeRoot);
    struct Part;
    bool ReadObject(const nlohmann::json& source, size_t index, bool prototype, std::vector<Made>& made,
                    std::vector<Ref<SceneObject>>& roots, std::unique_ptr<SceneObject>& prototypeRoot);
    SceneObject* PlaceInstance(const nlohmann::json& source, const std::string& name, Node* parent, bool prototype,
                               bool isRoot, std::unique_ptr<SceneObject>& prototypeRoot, bool& placeholder);
    bool ReadParent(const nlohmann::json& source, Node*& parent);
    bool ReadLooks(const nlohmann::json& source, SceneObject& object, std::optional<bool>& active);
    bool ReadPose(const nlohmann::json& source, SceneObject& object);
    bool ReadOverrides(Made& made);
    bool AddComponents(Made& made);
    bool AddComponentList(const nlohmann::json& list, SceneObject& object, std::vector<Part>& parts);
    bool ReadFields(Made& made);
    bool ReadComponentFields(Part& part);

    Engine& m_engine;
    SceneReader& m_reader;
};

}  // namespace engine
