#pragma once
// Identity and lifetime shared by everything that can be destroyed (scene objects, components, data assets).
#include <cstddef>
#include <cstdint>

namespace engine {

namespace detail {
// The life table's serials by slot (Object.cpp keeps the table). Slot 0 is never handed out and holds a serial
// no object has, so an empty LifeId reads as gone without a test of its own.
inline constexpr std::uint32_t kNoSerials[1] = {~std::uint32_t{0}};
inline const std::uint32_t* g_lifeSerials = kNoSerials;
}  // namespace detail

// Where an object's life is kept: its slot in the life table and the serial the slot had when the object took
// it. It reads as alive while the slot still has that serial. A slot is handed on under a new serial, so a
// stale LifeId never names the slot's next object, and it stays valid to ask after its object's memory is gone.
struct LifeId {
    std::uint32_t slot = 0;
    std::uint32_t serial = 0;  // 0: no object

    [[nodiscard]] bool Alive() const { return detail::g_lifeSerials[slot] == serial; }
    [[nodiscard]] bool Empty() const { return serial == 0; }
    // It named an object, and that object is gone.
    [[nodiscard]] bool Gone() const { return !Empty() && !Alive(); }
    friend bool operator==(LifeId, LifeId) = default;
};

namespace detail {
LifeId TakeLife();
// The slot's serial moves on (handles to it read as gone) and the slot goes back to the free list.
void EndLife(LifeId life);
// Slots in use now (for tests).
std::size_t LivesInUse();
}  // namespace detail

class Object {
public:
    Object() : m_id(NextId()), m_life(detail::TakeLife()) {}
    // A copy is a new object with an identity of its own.
    Object(const Object&) : Object() {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { EndLife(); }

    [[nodiscard]] std::uint64_t InstanceId() const { return m_id; }
    [[nodiscard]] LifeId Life() const { return m_life; }
    // False once the object was destroyed, possibly before its memory went.
    [[nodiscard]] bool IsAlive() const { return m_life.Alive(); }
    // Destroy was called; the object goes away at the end of the frame.
    [[nodiscard]] bool IsDestroyPending() const { return m_destroyPending; }

protected:
    // From here on every handle to the object reads as none; its memory may live on a little longer.
    void EndLife() const {
        if (m_life.Alive()) detail::EndLife(m_life);
    }

private:
    friend class Engine;
    friend class SceneObject;

    static std::uint64_t NextId() {
        static std::uint64_t next = 1;
        return next++;
    }
    std::uint64_t m_id;
    LifeId m_life;
    bool m_destroyPending = false;
    bool m_destroying = false;  // its teardown has begun; a hook asking for it again is ignored
};

}  // namespace engine
