#pragma once
// Identity and lifetime shared by everything that can be destroyed (scene objects and components).
#include <cstdint>
#include <memory>

namespace engine {

// Outlives the object it describes, so a handle can ask whether its object is still there.
struct LifeToken {
    bool alive = true;
    bool destroyPending = false;
    bool destroying = false;  // its teardown has begun; a hook asking for it again is ignored
};

class Object {
public:
    Object() : m_id(NextId()), m_life(std::make_shared<LifeToken>()) {}
    // A copy is a new object with an identity of its own.
    Object(const Object&) : Object() {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { m_life->alive = false; }

    [[nodiscard]] std::uint64_t InstanceId() const { return m_id; }
    [[nodiscard]] const std::shared_ptr<LifeToken>& Life() const { return m_life; }
    // Destroy was called; the object goes away at the end of the frame.
    [[nodiscard]] bool IsDestroyPending() const { return m_life->destroyPending; }

private:
    static std::uint64_t NextId() {
        static std::uint64_t next = 1;
        return next++;
    }
    std::uint64_t m_id;
    std::shared_ptr<LifeToken> m_life;
};

}  // namespace engine
