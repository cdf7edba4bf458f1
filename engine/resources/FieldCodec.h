#pragma once
// How a field's JSON value becomes a C++ value: engine::FieldCodec<M> for each field type M.
//
// A codec is
//     template <> struct engine::FieldCodec<MyType> {
//         static bool Read(const nlohmann::json& value, MyType& out, engine::SceneReader& reader);
//         static void Remap(MyType& value, const engine::CloneMap& map);   // only for types holding references
//     };
// Read returns false after one reader.Error(...) line on a bad value; it leaves `out` as it was then.
// Other libraries specialise it for their own types.
//
// Built in: bool, integers, float, double, std::string, enums (a number, or a name when engine::EnumNames<E> is
// specialised), glm::vec2/3/4 ([x, y, ...]; a vec4 also reads "#RRGGBB" / "#RRGGBBAA" as a colour with 0..1
// channels), glm::quat (Euler degrees [x, y, z]), Ref<SceneObject>, Ref<Node> ({"ref": "id"}), Ref<C> of any
// component type ({"ref": "id", "component": "Type"}), std::shared_ptr<const A> of any asset type ("path" or
// {"asset": "path"}), std::vector<X> (an array), std::optional<X> (null or X), std::map<std::string, X>
// (an object), plain structs that specialise engine::RecordFields<T> (an object) and engine::Event<...> (a list of
// calls bound to registered methods: [{"target": {"ref": "id"}, "method": "Name", "arg": 3}]).
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/resources/JsonFile.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneReader.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

template <typename M>
struct FieldCodec;

// A codec that can point a value's references into a copy (Instantiate uses it).
template <typename M>
concept RemappableField = requires(M& value, const CloneMap& map) {
    FieldCodec<M>::Remap(value, map);
};

// Enumerations read by name too:
//     template <> struct engine::EnumNames<SoundType> {
//         static constexpr std::array values{std::pair{SoundType::BGM, "BGM"}, std::pair{SoundType::SFX, "SFX"}};
//     };
template <typename E>
struct EnumNames;

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::values;
};

// Plain structs read from a JSON object member by member (settings records, nested field values):
//     template <> struct engine::RecordFields<MultiPlatformConfig> {
//         static constexpr auto fields = std::tuple{
//             engine::RecordField{"bundleId", &MultiPlatformConfig::bundleId},
//             engine::RecordField{"bundleVersionCode", &MultiPlatformConfig::bundleVersionCode}};
//     };
// Members the JSON leaves out keep their value; a key that names no member is an error. A derived record
// takes its base's members with std::tuple_cat(RecordFields<Base>::fields, std::tuple{...}).
template <typename C, typename M>
struct RecordField {
    constexpr RecordField(std::string_view fieldName, M C::*fieldMember) : name(fieldName), member(fieldMember) {}
    using Value = M;
    std::string_view name;
    M C::*member;
};

template <typename T>
struct RecordFields;

template <typename T>
concept Record = requires {
    RecordFields<T>::fields;
};

// The core's rectangle, as {"x", "y", "width", "height"}.
template <>
struct RecordFields<Rect> {
    static constexpr auto fields = std::tuple{RecordField{"x", &Rect::x}, RecordField{"y", &Rect::y},
                                              RecordField{"width", &Rect::width}, RecordField{"height", &Rect::height}};
};

// Anything Resources::Load can load.
template <typename A>
concept AssetType = requires(const std::filesystem::path& file) {
    A::kExtensions;
    {A::LoadFromFile(file)};
};

namespace detail {

inline bool ExpectType(bool ok, SceneReader& reader, std::string_view wanted, const nlohmann::json& value) {
    if (!ok) reader.Error("expected {}, got {}", wanted, JsonExcerpt(value));
    return ok;
}

inline bool ReadFloats(const nlohmann::json& value, float* out, size_t count, SceneReader& reader,
                       std::string_view wanted) {
    if (!value.is_array() || value.size() != count) return ExpectType(false, reader, wanted, value);
    for (size_t i = 0; i < count; ++i)
        if (!value[i].is_number()) return ExpectType(false, reader, wanted, value);
    for (size_t i = 0; i < count; ++i) out[i] = value[i].get<float>();
    return true;
}

// "#RRGGBB" or "#RRGGBBAA" as 0..1 channels.
bool ParseHexColour(std::string_view text, glm::vec4& out);

template <typename Fields>
struct HasReferenceMembers;
template <typename... F>
struct HasReferenceMembers<std::tuple<F...>> : std::bool_constant<(RemappableField<typename F::Value> || ...)> {};

template <typename T>
const char* RegisteredName() {
    const ComponentType* type = ComponentRegistry::Find(std::type_index(typeid(T)));
    return type ? type->name.c_str() : "matching";
}

}  // namespace detail

template <>
struct FieldCodec<bool> {
    static bool Read(const nlohmann::json& value, bool& out, SceneReader& reader) {
        if (!detail::ExpectType(value.is_boolean(), reader, "true or false", value)) return false;
        out = value.get<bool>();
        return true;
    }
};

template <typename I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct FieldCodec<I> {
    static bool Read(const nlohmann::json& value, I& out, SceneReader& reader) {
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            if (std::in_range<I>(number)) {
                out = static_cast<I>(number);
                return true;
            }
        } else if (value.is_number_integer()) {
            const auto number = value.get<std::int64_t>();
            if (std::in_range<I>(number)) {
                out = static_cast<I>(number);
                return true;
            }
        } else {
            return detail::ExpectType(false, reader, "an integer", value);
        }
        reader.Error("{} is out of range", JsonExcerpt(value));
        return false;
    }
};

template <typename F>
requires std::is_floating_point_v<F>
struct FieldCodec<F> {
    static bool Read(const nlohmann::json& value, F& out, SceneReader& reader) {
        if (!detail::ExpectType(value.is_number(), reader, "a number", value)) return false;
        out = value.get<F>();
        return true;
    }
};

template <>
struct FieldCodec<std::string> {
    static bool Read(const nlohmann::json& value, std::string& out, SceneReader& reader) {
        if (!detail::ExpectType(value.is_string(), reader, "a string", value)) return false;
        out = value.get<std::string>();
        return true;
    }
};

template <typename E>
requires std::is_enum_v<E>
struct FieldCodec<E> {
    static bool Read(const nlohmann::json& value, E& out, SceneReader& reader) {
        using Underlying = std::underlying_type_t<E>;
        if (value.is_number_integer()) {
            Underlying number{};
            if (!FieldCodec<Underlying>::Read(value, number, reader)) return false;
            out = static_cast<E>(number);
            return true;
        }
        if constexpr (NamedEnum<E>) {
            if (value.is_string()) {
                const std::string& name = value.get_ref<const std::string&>();
                for (const auto& [enumValue, enumName] : EnumNames<E>::values) {
                    if (name == std::string_view(enumName)) {
                        out = enumValue;
                        return true;
                    }
                }
                std::string known;
                for (const auto& [enumValue, enumName] : EnumNames<E>::values)
                    known += (known.empty() ? "" : ", ") + std::string(enumName);
                reader.Error("'{}' is none of {}", name, known);
                return false;
            }
            return detail::ExpectType(false, reader, "a name or a number", value);
        } else {
            return detail::ExpectType(false, reader, "a number", value);
        }
    }
};

template <>
struct FieldCodec<glm::vec2> {
    static bool Read(const nlohmann::json& value, glm::vec2& out, SceneReader& reader) {
        glm::vec2 v{0.0f};
        if (!detail::ReadFloats(value, &v.x, 2, reader, "[x, y]")) return false;
        out = v;
        return true;
    }
};

template <>
struct FieldCodec<glm::vec3> {
    static bool Read(const nlohmann::json& value, glm::vec3& out, SceneReader& reader) {
        glm::vec3 v{0.0f};
        if (!detail::ReadFloats(value, &v.x, 3, reader, "[x, y, z]")) return false;
        out = v;
        return true;
    }
};

// Also the colour type: [r, g, b, a] with 0..1 channels, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<glm::vec4> {
    static bool Read(const nlohmann::json& value, glm::vec4& out, SceneReader& reader) {
        glm::vec4 v{0.0f};
        if (value.is_string()) {
            if (!detail::ParseHexColour(value.get_ref<const std::string&>(), v)) {
                reader.Error("expected \"#RRGGBB\" or \"#RRGGBBAA\", got {}", JsonExcerpt(value));
                return false;
            }
        } else if (!detail::ReadFloats(value, &v.x, 4, reader, "[x, y, z, w] or \"#RRGGBBAA\"")) {
            return false;
        }
        out = v;
        return true;
    }
};

// Written as Euler degrees [x, y, z], like a node's rotation.
template <>
struct FieldCodec<glm::quat> {
    static bool Read(const nlohmann::json& value, glm::quat& out, SceneReader& reader) {
        glm::vec3 degrees;
        if (!detail::ReadFloats(value, &degrees.x, 3, reader, "Euler degrees [x, y, z]")) return false;
        out = QuatFromEuler(degrees);
        return true;
    }
};

template <>
struct FieldCodec<Ref<SceneObject>> {
    static bool Read(const nlohmann::json& value, Ref<SceneObject>& out, SceneReader& reader) {
        SceneObject* object = nullptr;
        if (!reader.ReadObjectRef(value, object)) return false;
        out = Ref<SceneObject>(object);
        return true;
    }
    static void Remap(Ref<SceneObject>& ref, const CloneMap& map) { map.Remap(ref); }
};

template <>
struct FieldCodec<Ref<Node>> {
    static bool Read(const nlohmann::json& value, Ref<Node>& out, SceneReader& reader) {
        SceneObject* object = nullptr;
        if (!reader.ReadObjectRef(value, object)) return false;
        out = object ? Ref<Node>(&object->GetNode()) : Ref<Node>();
        return true;
    }
    static void Remap(Ref<Node>& ref, const CloneMap& map) { map.Remap(ref); }
};

template <typename C>
requires std::is_base_of_v<Component, C>
struct FieldCodec<Ref<C>> {
    static bool Read(const nlohmann::json& value, Ref<C>& out, SceneReader& reader) {
        Component* component = nullptr;
        auto accepts = [](Component& c) {
            if constexpr (std::is_same_v<C, Component>)
                return true;
            else
                return dynamic_cast<C*>(&c) != nullptr;
        };
        if (!reader.ReadComponentRef(value, accepts, detail::RegisteredName<C>(), component)) return false;
        out = component ? Ref<C>(static_cast<C*>(component)) : Ref<C>();
        return true;
    }
    static void Remap(Ref<C>& ref, const CloneMap& map) { map.Remap(ref); }
};

// An asset by its path; a missing one leaves the field empty with a warning (an error when the reader is strict).
template <typename A>
requires AssetType<A>
struct FieldCodec<std::shared_ptr<const A>> {
    static bool Read(const nlohmann::json& value, std::shared_ptr<const A>& out, SceneReader& reader) {
        std::string path;
        if (!reader.ReadAssetPath(value, path)) return false;
        if (path.empty()) {
            out = nullptr;
            return true;
        }
        const bool exists = Resources::FindFile(path, A::kExtensions).has_value();
        std::shared_ptr<const A> asset = exists ? Resources::Load<A>(path) : nullptr;
        if (!asset) {
            const auto level = reader.strictAssets ? LogLevel::Error : LogLevel::Warning;
            reader.Report(level,
                          exists ? fmt::format("cannot load asset '{}'", path) : fmt::format("no asset '{}'", path));
            if (reader.strictAssets) return false;
        }
        out = std::move(asset);
        return true;
    }
};

template <typename X>
struct FieldCodec<std::vector<X>> {
    static bool Read(const nlohmann::json& value, std::vector<X>& out, SceneReader& reader) {
        if (!detail::ExpectType(value.is_array(), reader, "an array", value)) return false;
        std::vector<X> items(value.size());
        for (size_t i = 0; i < value.size(); ++i) {
            auto scope = reader.Enter(i);
            if (!FieldCodec<X>::Read(value[i], items[i], reader)) return false;
        }
        out = std::move(items);
        return true;
    }
    static void Remap(std::vector<X>& items, const CloneMap& map) requires RemappableField<X> {
        for (auto& item : items) FieldCodec<X>::Remap(item, map);
    }
};

template <typename X>
struct FieldCodec<std::optional<X>> {
    static bool Read(const nlohmann::json& value, std::optional<X>& out, SceneReader& reader) {
        if (value.is_null()) {
            out.reset();
            return true;
        }
        X item = out.value_or(X{});
        if (!FieldCodec<X>::Read(value, item, reader)) return false;
        out = std::move(item);
        return true;
    }
    static void Remap(std::optional<X>& item, const CloneMap& map) requires RemappableField<X> {
        if (item) FieldCodec<X>::Remap(*item, map);
    }
};

template <typename X>
struct FieldCodec<std::map<std::string, X>> {
    static bool Read(const nlohmann::json& value, std::map<std::string, X>& out, SceneReader& reader) {
        if (!detail::ExpectType(value.is_object(), reader, "an object", value)) return false;
        std::map<std::string, X> items;
        for (const auto& [key, member] : value.items()) {
            if (SceneReader::IsComment(key)) continue;
            auto scope = reader.Enter(key);
            if (!FieldCodec<X>::Read(member, items[key], reader)) return false;
        }
        out = std::move(items);
        return true;
    }
    static void Remap(std::map<std::string, X>& items, const CloneMap& map) requires RemappableField<X> {
        for (auto& [key, item] : items) FieldCodec<X>::Remap(item, map);
    }
};

// Reads the members of a record that the object names, into `out` directly. False after an error line for the
// first bad member or unknown key; with `keepGoing`, every bad one gets its line and the members that read are
// kept (settings assets fall back member by member).
template <typename T>
requires Record<T>
bool ReadRecordMembers(const nlohmann::json& value, T& out, SceneReader& reader, bool keepGoing = false) {
    if (!detail::ExpectType(value.is_object(), reader, "an object", value)) return false;
    bool ok = true;
    for (const auto& item : value.items()) {
        const std::string& key = item.key();  // a lambda below captures it (not allowed for a structured binding)
        if (SceneReader::IsComment(key)) continue;
        const bool known =
            std::apply([&](const auto&... f) { return ((f.name == key) || ...); }, RecordFields<T>::fields);
        if (known) continue;
        auto scope = reader.Enter(key);
        reader.Error("unknown field '{}'", key);
        if (!keepGoing) return false;
        ok = false;
    }
    std::apply(
        [&](const auto&... f) {
            auto readOne = [&](const auto& field) {
                using M = typename std::remove_cvref_t<decltype(field)>::Value;
                const std::string key(field.name);
                if ((!ok && !keepGoing) || !value.contains(key)) return;
                auto scope = reader.Enter(key);
                if (!FieldCodec<M>::Read(value[key], out.*(field.member), reader)) ok = false;
            };
            (readOne(f), ...);
        },
        RecordFields<T>::fields);
    return ok;
}

template <typename T>
requires Record<T>
struct FieldCodec<T> {
    static bool Read(const nlohmann::json& value, T& out, SceneReader& reader) {
        T record = out;
        if (!ReadRecordMembers(value, record, reader)) return false;
        out = std::move(record);
        return true;
    }
    static void Remap(T& record, const CloneMap& map) requires
        detail::HasReferenceMembers<std::remove_cv_t<decltype(RecordFields<T>::fields)>>::value {
        std::apply(
            [&](const auto&... f) {
                auto remapOne = [&](const auto& field) {
                    using M = typename std::remove_cvref_t<decltype(field)>::Value;
                    if constexpr (RemappableField<M>) FieldCodec<M>::Remap(record.*(field.member), map);
                };
                (remapOne(f), ...);
            },
            RecordFields<T>::fields);
    }
};

namespace detail {

// One entry of an event's list of bound calls, resolved against the file: the target component, the method's
// registered call and its constant argument (or the event's own argument when `passEventArg`).
struct ResolvedBinding {
    Component* target = nullptr;
    std::function<void(Component&, const MethodValue&)> call;
    MethodValue constant;
    bool passEventArg = false;
};

// False after one error line naming the object and the method (the entry is then left out, and the rest of the
// file loads). `eventArg` is the kind of the event's single argument, None when it has none or another type.
bool ResolveBinding(const nlohmann::json& entry, MethodArg eventArg, SceneReader& reader, ResolvedBinding& out);

template <typename... Args>
constexpr MethodArg EventArgKind() {
    if constexpr (sizeof...(Args) != 1) {
        return MethodArg::None;
    } else {
        using V = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<Args...>>>;
        if constexpr (std::is_same_v<V, int>) return MethodArg::Int;
        if constexpr (std::is_same_v<V, float>) return MethodArg::Float;
        if constexpr (std::is_same_v<V, bool>) return MethodArg::Bool;
        if constexpr (std::is_same_v<V, std::string>) return MethodArg::String;
        return MethodArg::None;
    }
}

}  // namespace detail

// Calls bound in the file; a bad entry is one error line and is left out. Copies call their own objects.
template <typename... Args>
struct FieldCodec<Event<Args...>> {
    static bool Read(const nlohmann::json& value, Event<Args...>& out, SceneReader& reader) {
        if (value.is_null()) {
            out.Bindings().clear();
            return true;
        }
        if (!detail::ExpectType(value.is_array(), reader, "a list of [{\"target\": ..., \"method\": ...}]", value))
            return false;
        constexpr MethodArg kEventArg = detail::EventArgKind<Args...>();
        std::vector<BoundCall> bound;
        for (size_t i = 0; i < value.size(); ++i) {
            auto scope = reader.Enter(i);
            detail::ResolvedBinding binding;
            if (!detail::ResolveBinding(value[i], kEventArg, reader, binding)) continue;
            BoundCall call;
            call.target = Ref<Object>(static_cast<Object*>(binding.target));
            call.call = [fn = std::move(binding.call), constant = std::move(binding.constant),
                         pass = binding.passEventArg](Object& target, const void* first) {
                (void)pass;  // read only by events that carry an argument
                Component& component = static_cast<Component&>(target);
                if constexpr (kEventArg != MethodArg::None) {
                    using V = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<Args...>>>;
                    if (pass && first) {
                        fn(component, MethodValue(*static_cast<const V*>(first)));
                        return;
                    }
                } else {
                    (void)pass;  // an event without a value of its own has nothing to pass
                    (void)first;
                }
                fn(component, constant);
            };
            bound.push_back(std::move(call));
        }
        out.Bindings() = std::move(bound);
        return true;
    }
    static void Remap(Event<Args...>& event, const CloneMap& map) {
        for (BoundCall& call : event.Bindings()) map.Remap(call.target);
    }
};

}  // namespace engine
