#pragma once
// The process-wide registry that binds types to objects: a type is bound to at most one object, an object may be
// bound under several types. The singletons register themselves here and look here before they create anything.
//
//     core::InstanceContainer::Bind(manager);                                   // under its runtime type
//     core::InstanceContainer::Bind(manager, {typeid(IScoreSource)});           // under an interface it implements
//     IScoreSource* source = core::InstanceContainer::Get<IScoreSource>();
//
// A bound object held by shared_ptr stays alive until it is unbound; one bound by raw pointer (a component,
// which its scene object owns) is only referred to.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace core {

// Get<T>() found an object under T's type that is not a T (it was bound under an explicit type list).
class InvalidCastException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The class's own name without namespaces or template arguments ("LocalizationMgr").
[[nodiscard]] std::string SimpleName(const std::type_info& type);
[[nodiscard]] std::string SimpleName(std::type_index type);

class InstanceContainer {
public:
    using Types = std::vector<std::type_index>;

    template <typename T>
    static void Bind(T* instance) {
        if (instance) BindCore(Erase(instance, nullptr), false, {RuntimeType(instance)});
    }
    template <typename T>
    static void Bind(const std::shared_ptr<T>& instance) {
        if (instance) BindCore(Erase(instance.get(), instance), false, {RuntimeType(instance.get())});
    }
    template <typename T>
    static void Bind(T* instance, std::initializer_list<std::type_index> types) {
        if (instance) BindCore(Erase(instance, nullptr), false, Types(types));
    }
    template <typename T>
    static void Bind(const std::shared_ptr<T>& instance, std::initializer_list<std::type_index> types) {
        if (instance) BindCore(Erase(instance.get(), instance), false, Types(types));
    }

    // Bind with force: a type bound to another object is taken over.
    template <typename T>
    static void Rebind(T* instance) {
        if (instance) BindCore(Erase(instance, nullptr), true, {RuntimeType(instance)});
    }
    template <typename T>
    static void Rebind(const std::shared_ptr<T>& instance) {
        if (instance) BindCore(Erase(instance.get(), instance), true, {RuntimeType(instance.get())});
    }
    template <typename T>
    static void Rebind(T* instance, std::initializer_list<std::type_index> types) {
        if (instance) BindCore(Erase(instance, nullptr), true, Types(types));
    }
    template <typename T>
    static void Rebind(const std::shared_ptr<T>& instance, std::initializer_list<std::type_index> types) {
        if (instance) BindCore(Erase(instance.get(), instance), true, Types(types));
    }

    template <typename T>
    static void Unbind(const T* instance) {
        if (instance) UnbindCore(Identity(instance), {RuntimeType(instance)});
    }
    template <typename T>
    static void Unbind(const T* instance, std::initializer_list<std::type_index> types) {
        if (instance) UnbindCore(Identity(instance), Types(types));
    }
    template <typename T>
    static void UnbindAll(const T* instance) {
        if (instance) UnbindAllCore(Identity(instance));
    }

    // The address of the object bound to `type` (its most derived object), or null.
    [[nodiscard]] static const void* Get(std::type_index type);

    // The object bound to T's type as a T; null when nothing is bound. InvalidCastException when the bound
    // object is not a T.
    template <typename T>
    [[nodiscard]] static T* Get() {
        const Entry* entry = Find(std::type_index(typeid(T)));
        if (!entry) return nullptr;
        if (entry->type == std::type_index(typeid(T))) return static_cast<T*>(entry->object);
        // The object's own type is only known where it was bound; it throws its pointer so that a catch
        // clause does the conversion to T the language allows (a public, unambiguous base).
        try {
            entry->raise(entry->object);
        } catch (T* converted) {
            return converted;
        } catch (...) {
        }
        throw InvalidCastException("InstanceContainer->Get: can NOT cast instance [" + entry->typeName + "] to [" +
                                   SimpleName(typeid(T)) + "]");
    }

    // The types bound to `instance` (empty when it has none).
    template <typename T>
    [[nodiscard]] static std::set<std::type_index> TypesOf(const T* instance) {
        return instance ? TypesOfCore(Identity(instance)) : std::set<std::type_index>{};
    }

    // Forgets every binding (a test's fresh start).
    static void Clear();

    // Grows by one with every change of any binding, so that a holder of a looked-up object can tell cheaply
    // whether its lookup may be stale.
    [[nodiscard]] static std::uint64_t Generation();

    // Whether `instance` is the object bound to `type`.
    template <typename T>
    [[nodiscard]] static bool IsBoundAs(const T* instance, std::type_index type) {
        return instance && Get(type) == Identity(instance);
    }

private:
    struct Entry {
        void* object = nullptr;                 // as bound (the static type's pointer)
        const void* identity = nullptr;         // the most derived object: the key of the object's entry
        std::type_index type = typeid(void);    // runtime type
        std::string typeName;                   // its simple name, for messages
        std::shared_ptr<const void> keepAlive;  // set when bound from a shared_ptr
        void (*raise)(void* object) = nullptr;  // throws the object as a pointer to its bound static type
    };

    template <typename T>
    static const void* Identity(const T* instance) {
        if constexpr (std::is_polymorphic_v<T>)
            return dynamic_cast<const void*>(instance);
        else
            return instance;
    }
    template <typename T>
    static std::type_index RuntimeType(const T* instance) {
        return std::type_index(typeid(*instance));
    }
    template <typename T>
    static Entry Erase(T* instance, std::shared_ptr<const void> keepAlive) {
        using Plain = std::remove_cv_t<T>;
        Entry entry;
        entry.object = const_cast<Plain*>(instance);
        entry.identity = Identity(instance);
        entry.type = RuntimeType(instance);
        entry.typeName = SimpleName(typeid(*instance));
        entry.keepAlive = std::move(keepAlive);
        entry.raise = [](void* object) { throw static_cast<Plain*>(object); };
        return entry;
    }

    static void BindCore(const Entry& instance, bool force, const Types& types);
    static void UnbindCore(const void* identity, const Types& types);
    static void UnbindAllCore(const void* identity);
    static const Entry* Find(std::type_index type);
    static std::set<std::type_index> TypesOfCore(const void* identity);
};

}  // namespace core
