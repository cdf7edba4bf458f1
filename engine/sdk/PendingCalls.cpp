#include "engine/sdk/PendingCalls.h"

#include <algorithm>
#include <utility>

namespace engine::sdk {
namespace {
// Frame times add up with rounding error; a delay of 0.5 s must end on the 30th frame of 1/60 s.
constexpr float kTolerance = 1e-5f;
}  // namespace

void PendingCalls::Add(float delaySeconds, std::function<void()> call) {
    m_calls.push_back({std::max(delaySeconds, 0.0f), std::move(call)});
}

void PendingCalls::Advance(float dt) {
    std::vector<Call> due;
    std::vector<Call> waiting;
    for (Call& call : m_calls) {
        call.remaining -= std::max(dt, 0.0f);
        (call.remaining <= kTolerance ? due : waiting).push_back(std::move(call));
    }
    m_calls = std::move(waiting);
    std::stable_sort(due.begin(), due.end(), [](const Call& a, const Call& b) { return a.remaining < b.remaining; });
    for (Call& call : due)
        if (call.run) call.run();
}

}  // namespace engine::sdk
