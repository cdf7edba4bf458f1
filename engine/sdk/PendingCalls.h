#pragma once
// Calls an SDK owes its caller later: an advert's end, a video's result, an event. They run from
// Advance(), never from the call that queued them, like the real SDK's callbacks.
#include <cstddef>
#include <functional>
#include <vector>

namespace engine::sdk {

class PendingCalls {
public:
    // Runs on the first Advance() that brings the total time past `delaySeconds` (0: the next one).
    void Add(float delaySeconds, std::function<void()> call);
    // Runs the calls that are due, earliest first (adding order among equals). Calls queued while
    // they run wait for a later Advance().
    void Advance(float dt);
    [[nodiscard]] std::size_t Count() const { return m_calls.size(); }
    void Clear() { m_calls.clear(); }

private:
    struct Call {
        float remaining;
        std::function<void()> run;
    };
    std::vector<Call> m_calls;
};

}  // namespace engine::sdk
