#pragma once
// Registers a component type for scene and template files, with the fields a file may set:
//
//     engine::ComponentFields<Graphic>("Graphic").Field("color", &Graphic::color);
//     engine::ComponentFields<Image>("Image").Inherit<Graphic>().Field("sprite", &Image::sprite);
//     engine::ComponentFields<CanvasGroup>("CanvasGroup").Property("alpha", &CanvasGroup::SetAlpha,
//     &CanvasGroup::Alpha);
//
// Field types are those with an engine::FieldCodec (FieldCodec.h). Reference fields (Ref<...>, vectors,
// optionals and records of them) are also remapped by Instantiate so a copy points into itself.
// A file sets fields in the order they were registered here (base fields first when Inherit comes first),
// so a property may rely on one registered before it.
// Registering a type again is harmless: a field of the same name replaces the earlier one.
//
// Methods that files may bind events to (a button's "onClick", see docs/scene-format.md) are registered the
// same way, with no argument or one int, float, bool or string argument (a constant from the file, or the
// event's own argument when it has one of that type):
//     engine::ComponentFields<UIManager>("UIManager").Method("OnClickStart", &UIManager::OnClickStart)
//                                                   .Method("ChooseMove", &UIManager::ChooseMove);   // void(int)
// An event is a field like any other: .Field("onClick", &Button::onClick).
// An abstract base can be registered for its fields; a file cannot add it.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/resources/FieldCodec.h"
#include "engine/resources/SceneReader.h"

#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>

namespace engine {

namespace detail {

template <typename Setter>
struct SetterTraits;
template <typename C, typename R, typename V>
struct SetterTraits<R (C::*)(V)> {
    using Class = C;
    using Value = std::remove_cvref_t<V>;
};
template <typename C, typename R, typename V>
struct SetterTraits<R (C::*)(V) noexcept> : SetterTraits<R (C::*)(V)> {};

template <typename A>
constexpr MethodArg ArgKindOf() {
    using V = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<V, int>)
        return MethodArg::Int;
    else if constexpr (std::is_same_v<V, float>)
        return MethodArg::Float;
    else if constexpr (std::is_same_v<V, bool>)
        return MethodArg::Bool;
    else if constexpr (std::is_same_v<V, std::string>)
        return MethodArg::String;
    else
        static_assert(sizeof(V) == 0, "a bound method takes no argument or one int, float, bool or std::string");
}

void PutMethod(ComponentType& type, MethodInfo info);

template <typename M>
struct IsEvent : std::false_type {};
template <typename... Args>
struct IsEvent<Event<Args...>> : std::true_type {};

template <typename Getter>
struct GetterTraits;
template <typename C, typename R>
struct GetterTraits<R (C::*)() const> {
    using Class = C;
    using Value = std::remove_cvref_t<R>;
};
template <typename C, typename R>
struct GetterTraits<R (C::*)() const noexcept> : GetterTraits<R (C::*)() const> {};

// Adds `info` to the type, or replaces the field of the same name.
void PutField(ComponentType& type, FieldInfo info);
// The registry entry for `name` when it belongs to `type`; nullptr (after an error line) when the name is taken.
ComponentType* RegisterComponentType(std::string name, std::type_index type,
                                     std::function<Component&(SceneObject&)> add);
const ComponentType* FindBaseType(std::type_index base, const std::string& derivedName);

}  // namespace detail

template <typename T>
class ComponentFields {
public:
    explicit ComponentFields(std::string name) {
        static_assert(std::is_base_of_v<Component, T>, "ComponentFields needs a Component type");
        std::function<Component&(SceneObject&)> add;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            add = [](SceneObject& object) -> Component& { return object.AddComponent<T>(); };
        m_type = detail::RegisterComponentType(std::move(name), std::type_index(typeid(T)), std::move(add));
    }

    // Takes the fields of a registered base class (register the base first).
    template <typename Base>
    ComponentFields& Inherit() {
        static_assert(std::is_base_of_v<Base, T> && !std::is_same_v<Base, T>, "Inherit needs a base class of T");
        static_assert(std::is_base_of_v<Component, Base>, "Inherit needs a Component base");
        if (!m_type) return *this;
        const ComponentType* base = detail::FindBaseType(std::type_index(typeid(Base)), m_type->name);
        if (!base || base == m_type) return *this;
        for (const FieldInfo& field : base->fields) detail::PutField(*m_type, field);
        for (const MethodInfo& method : base->methods) detail::PutMethod(*m_type, method);
        return *this;
    }

    // A method files may bind events to, with no argument...
    template <typename C>
    requires std::is_base_of_v<C, T> ComponentFields& Method(std::string name, void (C::*method)()) {
        if (!m_type) return *this;
        detail::PutMethod(*m_type,
                          MethodInfo{std::move(name), MethodArg::None,
                                     [method](Component& c, const MethodValue&) { (static_cast<T&>(c).*method)(); }});
        return *this;
    }
    // ...or with one int, float, bool or std::string argument.
    template <typename C, typename A>
    requires std::is_base_of_v<C, T> ComponentFields& Method(std::string name, void (C::*method)(A)) {
        if (!m_type) return *this;
        using V = std::remove_cvref_t<A>;
        constexpr MethodArg kind = detail::ArgKindOf<A>();
        detail::PutMethod(*m_type, MethodInfo{std::move(name), kind, [method](Component& c, const MethodValue& value) {
                                                  if (const V* v = std::get_if<V>(&value))
                                                      (static_cast<T&>(c).*method)(*v);
                                              }});
        return *this;
    }

    // A data member (of T or of one of its bases).
    template <typename C, typename M>
    requires std::is_base_of_v<C, T> ComponentFields& Field(std::string name, M C::*member) {
        if (!m_type) return *this;
        FieldInfo info;
        info.name = std::move(name);
        info.read = [member](Component& component, const nlohmann::json& value, SceneReader& reader) {
            return FieldCodec<M>::Read(value, static_cast<T&>(component).*member, reader);
        };
        if constexpr (RemappableField<M>)
            info.remap = [member](Component& component, const CloneMap& map) {
                FieldCodec<M>::Remap(static_cast<T&>(component).*member, map);
            };
        if constexpr (detail::IsEvent<M>::value)
            info.copy = [member](Component& copy, const Component& source) {
                // The file's calls are data; the handlers code added belong to whoever added them.
                (static_cast<T&>(copy).*member).CopyBindingsFrom(static_cast<const T&>(source).*member);
            };
        else if constexpr (std::is_copy_assignable_v<M>)
            info.copy = [member](Component& copy, const Component& source) {
                static_cast<T&>(copy).*member = static_cast<const T&>(source).*member;
            };
        detail::PutField(*m_type, std::move(info));
        return *this;
    }

    // A value set through a member function, for properties that must run code when they change.
    // The getter, when given, supplies the starting value and lets copies remap a reference property.
    template <typename Setter>
    ComponentFields& Property(std::string name, Setter setter) {
        using V = typename detail::SetterTraits<Setter>::Value;
        static_assert(!RemappableField<V>, "a reference property needs a getter so that copies can be remapped");
        return PutProperty<V>(std::move(name), setter, nullptr);
    }
    template <typename Setter, typename Getter>
    ComponentFields& Property(std::string name, Setter setter, Getter getter) {
        using V = typename detail::SetterTraits<Setter>::Value;
        static_assert(std::is_same_v<V, typename detail::GetterTraits<Getter>::Value>,
                      "the getter and the setter of a property need the same value type");
        return PutProperty<V>(std::move(name), setter, getter);
    }

private:
    template <typename V, typename Setter, typename Getter>
    ComponentFields& PutProperty(std::string name, Setter setter, Getter getter) {
        static_assert(std::is_base_of_v<typename detail::SetterTraits<Setter>::Class, T>, "the setter is not T's");
        if (!m_type) return *this;
        FieldInfo info;
        info.name = std::move(name);
        info.read = [=](Component& component, const nlohmann::json& value, SceneReader& reader) {
            T& self = static_cast<T&>(component);
            V read{};
            (void)getter;  // a write-only property has none
            if constexpr (!std::is_null_pointer_v<Getter>) read = (self.*getter)();
            if (!FieldCodec<V>::Read(value, read, reader)) return false;
            (self.*setter)(std::move(read));
            return true;
        };
        if constexpr (!std::is_null_pointer_v<Getter>)
            info.copy = [setter, getter](Component& copy, const Component& source) {
                (static_cast<T&>(copy).*setter)((static_cast<const T&>(source).*getter)());
            };
        if constexpr (!std::is_null_pointer_v<Getter> && RemappableField<V>)
            info.remap = [setter, getter](Component& component, const CloneMap& map) {
                T& self = static_cast<T&>(component);
                V value = (self.*getter)();
                FieldCodec<V>::Remap(value, map);
                (self.*setter)(std::move(value));
            };
        detail::PutField(*m_type, std::move(info));
        return *this;
    }

    ComponentType* m_type = nullptr;
};

}  // namespace engine
