#pragma once
// A checked weak handle: reads as none once its object has been destroyed.
//
// It holds the address and the object's LifeId (Object.h): a copy is two words, "is it alive" is one compare
// against the life table, and a stale handle reads as null, never as the freed object or the slot's next one.
#include "engine/core/Object.h"

#include <cstddef>
#include <functional>
#include <type_traits>

namespace engine {

namespace detail {

// While Instantiate copies components, it notes every handle their copy constructors copy, so that a handle
// member the type never registered is pointed into the copy like the registered ones (see Engine::Instantiate).
// The notes are kept in Engine.cpp; a handle only asks whether a watch is on.
struct RefWatch;
inline RefWatch* g_refWatch = nullptr;
using RetargetHandle = void (*)(void* handle, void* target, LifeId life);
void NoteHandle(void* handle, const void* target, LifeId life, RetargetHandle retarget);
void ForgetHandle(void* handle);

}  // namespace detail

// T is anything with `Life()` returning its LifeId: scene objects, nodes and components.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : m_target(target), m_life(target ? target->Life() : LifeId{}) {}
    template <typename U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : m_target(other.m_target), m_life(other.m_life) {
        Note();
    }
    Ref(const Ref& other) : m_target(other.m_target), m_life(other.m_life) { Note(); }
    Ref(Ref&& other) noexcept : m_target(other.m_target), m_life(other.m_life) { Note(); }
    Ref& operator=(const Ref& other) {
        m_target = other.m_target;
        m_life = other.m_life;
        Note();
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        m_target = other.m_target;
        m_life = other.m_life;
        Note();
        return *this;
    }
    ~Ref() {
        if (detail::g_refWatch) detail::ForgetHandle(this);
    }

    [[nodiscard]] bool alive() const { return m_life.Alive(); }
    [[nodiscard]] T* get() const { return alive() ? m_target : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return alive(); }

    // Two handles are equal when they were made from the same object (alive or not) or are both empty, so a
    // handle keeps its place as a key after its object is gone. Compare with nullptr to ask about life.
    friend bool operator==(const Ref& a, const Ref& b) { return a.m_target == b.m_target && a.m_life == b.m_life; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a.alive(); }

    // The address the handle was made with, whether or not it is alive (for identity maps only).
    [[nodiscard]] T* raw() const { return m_target; }

private:
    template <typename U>
    friend class Ref;

    void Note() {
        if (detail::g_refWatch) detail::NoteHandle(this, m_target, m_life, &Retarget);
    }
    static void Retarget(void* handle, void* target, LifeId life) {
        auto& ref = *static_cast<Ref*>(handle);
        ref.m_target = static_cast<T*>(target);
        ref.m_life = life;
    }

    T* m_target = nullptr;
    LifeId m_life;
};

template <typename T>
Ref(T*) -> Ref<T>;

}  // namespace engine

template <typename T>
struct std::hash<engine::Ref<T>> {
    size_t operator()(const engine::Ref<T>& ref) const { return std::hash<T*>()(ref.raw()); }
};
