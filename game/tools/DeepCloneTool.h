#pragma once
// Deep copies: through a binary or an XML archive (the type gives a serialize function, see
// engine/archive/ValueArchive.h), or, for a component, field by field through the fields its type registered.
//
// An archive that cannot write or read the value back is reported and gives a default value, never an
// exception in the frame.
#include "engine/archive/ValueArchive.h"
#include "engine/core/Log.h"

#include <exception>
#include <string>
#include <type_traits>

namespace engine {
class Component;
class SceneObject;
}  // namespace engine

class DeepCloneTool {
public:
    template <typename T>
    static T DeepCopyByBinary(const T& obj) {
        return RoundTrip(obj, engine::ArchiveKind::Binary, "DeepCopyByBinary");
    }

    template <typename T>
    static T DeepCopyByXml(const T& obj) {
        return RoundTrip(obj, engine::ArchiveKind::Xml, "DeepCopyByXml");
    }

    // Strings and plain values are copies already.
    template <typename T>
    requires(!std::is_base_of_v<engine::Component, T>) static T DeepCopyByReflection(const T& obj) { return obj; }
    // A new component of the source's own type on `target`, with every registered field copied; a field that
    // cannot be copied keeps its default. nullptr when the type registered no way to make one.
    static engine::Component* DeepCopyByReflection(const engine::Component& source, engine::SceneObject& target);

private:
    template <typename T>
    static T RoundTrip(const T& obj, engine::ArchiveKind kind, const char* operation) {
        try {
            return engine::RoundTripThroughArchive(obj, kind);
        } catch (const std::exception& e) {
            engine::Log::Error("DeepCloneTool->{}: can NOT copy: {}", operation, e.what());
            return T{};
        }
    }
};
