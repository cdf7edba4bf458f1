#pragma once
// Deep copies: through a binary or an XML archive (cereal: the type gives a serialize function), or, for a
// component, field by field through the fields its type registered.
//
// An archive that cannot write or read the value back is reported and gives a default value, never an
// exception in the frame.
#include "engine/core/Log.h"

#include <cereal/archives/binary.hpp>
#include <cereal/archives/xml.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include <exception>
#include <sstream>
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
        return RoundTrip<cereal::BinaryOutputArchive, cereal::BinaryInputArchive>(obj, "DeepCopyByBinary");
    }

    template <typename T>
    static T DeepCopyByXml(const T& obj) {
        return RoundTrip<cereal::XMLOutputArchive, cereal::XMLInputArchive>(obj, "DeepCopyByXml");
    }

    // Strings and plain values are copies already.
    template <typename T>
    requires(!std::is_base_of_v<engine::Component, T>) static T DeepCopyByReflection(const T& obj) { return obj; }
    // A new component of the source's own type on `target`, with every registered field copied; a field that
    // cannot be copied keeps its default. nullptr when the type registered no way to make one.
    static engine::Component* DeepCopyByReflection(const engine::Component& source, engine::SceneObject& target);

private:
    template <typename Out, typename In, typename T>
    static T RoundTrip(const T& obj, const char* operation) {
        try {
            std::stringstream stream;
            {
                Out out(stream);
                out(obj);
            }
            stream.seekg(0);
            T copy{};
            {
                In in(stream);
                in(copy);
            }
            return copy;
        } catch (const std::exception& e) {
            engine::Log::Error("DeepCloneTool->{0}: can NOT copy: {1}", operation, e.what());
            return T{};
        }
    }
};
