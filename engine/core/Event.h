#pragma once
// Multicast event: handlers run in the order they were added; removal is by identity.
//
// Besides the handlers code adds, an event can hold calls bound in a scene or template file ("onClick": a target
// component and one of its registered methods, see docs/scene-format.md). Those run first, belong to the
// event's data (a copy keeps them, and Instantiate points them at the copy's own objects) and are left alone by
// Remove and Clear.
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

using EventToken = unsigned;

// A call bound in a file. `call` gets the target and the address of the event's first argument (null for an
// event without arguments).
struct BoundCall {
    Ref<Object> target;
    std::function<void(Object& target, const void* firstArg)> call;
};

template <typename... Args>
class Event {
public:
    Event() = default;
    // A copy has the same handlers (copies of them: a handler with state of its own keeps it per event) and a
    // life of its own.
    Event(const Event& other) : m_bound(other.m_bound), m_nextToken(other.m_nextToken) { CopyHandlers(other); }
    Event& operator=(const Event& other) {
        if (this == &other) return *this;
        CopyHandlers(other);
        m_bound = other.m_bound;
        m_nextToken = other.m_nextToken;
        return *this;
    }
    ~Event() { *m_alive = false; }

    // A free handler; the token removes it again.
    EventToken Add(std::function<void(Args...)> handler) { return Insert(Key{}, std::move(handler)); }

    // A member handler, removed by the same owner and member function. Adding it twice adds it twice.
    template <typename Owner>
    EventToken Add(Owner* owner, void (Owner::*method)(Args...)) {
        return Insert(MakeKey(owner, method), [owner, method](Args... args) { (owner->*method)(args...); });
    }

    void Remove(EventToken token) {
        RemoveIf([token](const Handler& h) { return h.token == token; });
    }
    // Removes one registration of this owner's member, the latest first.
    template <typename Owner>
    void Remove(Owner* owner, void (Owner::*method)(Args...)) {
        const Key key = MakeKey(owner, method);
        for (auto it = m_handlers.rbegin(); it != m_handlers.rend(); ++it) {
            if (!it->removed && it->key.owner && it->key == key) {
                it->removed = true;
                Compact();
                return;
            }
        }
    }
    // Removes every handler that this owner registered.
    void RemoveOwner(const void* owner) {
        RemoveIf([owner](const Handler& h) { return h.key.owner == owner; });
    }
    void Clear() {
        for (auto& h : m_handlers) h.removed = true;
        Compact();
    }

    [[nodiscard]] bool HasSubscribers() const {
        return std::any_of(m_bound.begin(), m_bound.end(), [](const BoundCall& b) { return b.target.alive(); }) ||
               std::any_of(m_handlers.begin(), m_handlers.end(), [](const Handler& h) { return !h.removed; });
    }

    // The calls bound in a file (field codecs set them; a component's copy constructor that starts its events
    // empty copies them with CopyBindingsFrom, since they are data, not someone's subscription).
    [[nodiscard]] const std::vector<BoundCall>& Bindings() const { return m_bound; }
    std::vector<BoundCall>& Bindings() { return m_bound; }
    void CopyBindingsFrom(const Event& other) { m_bound = other.m_bound; }

    // Handlers added while invoking run from the next invoke; removed ones do not run. A handler may destroy
    // the event's owner (a button whose click handler deletes it): the invoke then stops there.
    void Invoke(Args... args) {
        const std::shared_ptr<bool> alive = m_alive;
        if (!m_bound.empty()) {
            const void* first = FirstArg(args...);
            const auto bound = m_bound;  // a call may rebind or destroy
            for (const BoundCall& b : bound) {
                if (Object* target = b.target.get()) b.call(*target, first);
                if (!*alive) return;
            }
        }
        ++m_invoking;
        const size_t count = m_handlers.size();
        for (size_t i = 0; i < count; ++i) {
            if (m_handlers[i].removed) continue;
            // Held while it runs: the list may grow under it, and the handler may destroy the event.
            const std::shared_ptr<const Function> handler = m_handlers[i].fn;
            (*handler)(args...);
            if (!*alive) return;
        }
        --m_invoking;
        Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    static const void* FirstArg() { return nullptr; }
    template <typename First, typename... Rest>
    static const void* FirstArg(const First& first, const Rest&...) {
        return &first;
    }

    struct Key {
        const void* owner = nullptr;
        unsigned char method[sizeof(void(Key::*)()) * 2] = {};
        bool operator==(const Key& o) const {
            return owner == o.owner && std::memcmp(method, o.method, sizeof method) == 0;
        }
    };
    using Function = std::function<void(Args...)>;
    struct Handler {
        EventToken token;
        Key key;
        std::shared_ptr<const Function> fn;
        bool removed = false;
    };

    template <typename Owner, typename Method>
    static Key MakeKey(Owner* owner, Method method) {
        static_assert(sizeof(Method) <= sizeof(Key::method));
        Key key;
        key.owner = owner;
        std::memcpy(key.method, &method, sizeof(Method));
        return key;
    }
    EventToken Insert(Key key, std::function<void(Args...)> fn) {
        const EventToken token = ++m_nextToken;
        m_handlers.push_back(Handler{token, key, std::make_shared<const Function>(std::move(fn))});
        return token;
    }
    void CopyHandlers(const Event& other) {
        m_handlers.clear();
        for (const Handler& h : other.m_handlers)
            if (!h.removed) m_handlers.push_back(Handler{h.token, h.key, std::make_shared<const Function>(*h.fn)});
    }
    template <typename Pred>
    void RemoveIf(Pred pred) {
        for (auto& h : m_handlers)
            if (pred(h)) h.removed = true;
        Compact();
    }
    void Compact() {
        if (m_invoking > 0) return;
        std::erase_if(m_handlers, [](const Handler& h) { return h.removed; });
    }

    std::vector<Handler> m_handlers;
    std::vector<BoundCall> m_bound;
    EventToken m_nextToken = 0;
    int m_invoking = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace engine
