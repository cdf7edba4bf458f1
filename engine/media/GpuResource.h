#pragma once
// What the renderer keys its GPU copies on: a process-unique id and a revision that bumps on every change.
#include <cstdint>
#include <functional>

namespace engine {

class GpuResource {
public:
    // Called with the id of every resource that goes away, so the renderer can free its copy. Main thread.
    static inline std::function<void(std::uint64_t id)> onReleased;

    [[nodiscard]] std::uint64_t Id() const { return m_id; }
    // Bumped whenever the CPU data changed in a way the GPU copy must follow.
    [[nodiscard]] unsigned Revision() const { return m_revision; }

protected:
    GpuResource() : m_id(NextId()) {}
    // A copy is a new resource with its own GPU copy.
    GpuResource(const GpuResource&) : m_id(NextId()) {}
    GpuResource& operator=(const GpuResource&) {
        ++m_revision;
        return *this;
    }
    ~GpuResource() {
        if (onReleased) onReleased(m_id);
    }
    void BumpRevision() { ++m_revision; }

private:
    static std::uint64_t NextId() {
        static std::uint64_t next = 1;
        return next++;
    }
    std::uint64_t m_id;
    unsigned m_revision = 1;
};

}  // namespace engine
