#pragma once
// A plain list of handlers for one SDK event: add returns a token, remove takes it back.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine::sdk {

template <typename... Args>
class Callbacks {
public:
    using Handler = std::function<void(Args...)>;

    // Tokens start at 1 and are never reused, so 0 can mean "not subscribed".
    int Add(Handler handler) {
        const int token = m_nextToken++;
        m_handlers.emplace_back(token, std::make_shared<Handler>(std::move(handler)));
        return token;
    }

    void Remove(int token) {
        std::erase_if(m_handlers, [token](const auto& entry) { return entry.first == token; });
    }

    // Calls the handlers in adding order. A handler may add or remove handlers: one removed during
    // the call is skipped if not reached yet, one added waits for the next Invoke.
    void Invoke(Args... args) {
        const auto snapshot = m_handlers;
        for (const auto& [token, handler] : snapshot) {
            if (!Contains(token)) continue;
            if (*handler) (*handler)(args...);
        }
    }

    [[nodiscard]] bool HasSubscribers() const { return !m_handlers.empty(); }
    [[nodiscard]] std::size_t Count() const { return m_handlers.size(); }
    void Clear() { m_handlers.clear(); }

private:
    [[nodiscard]] bool Contains(int token) const {
        for (const auto& entry : m_handlers)
            if (entry.first == token) return true;
        return false;
    }

    std::vector<std::pair<int, std::shared_ptr<Handler>>> m_handlers;
    int m_nextToken = 1;
};

}  // namespace engine::sdk
