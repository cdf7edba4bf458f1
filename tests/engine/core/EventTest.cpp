/*
 * Checks the order in which an event calls its handlers, how they are removed, and what they may
 * do to the event while it runs. An object with a method is removed by naming the same pair, a
 * callable by the token that Add returned.
 */
#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

struct Listener {
    std::vector<std::string>* log;
    std::string name;
    void OnValue(int v) { log->push_back(name + std::to_string(v)); }
};

}  // namespace

TEST(Event, InvokesInAddingOrderAndRemovesByIdentity) {
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    Event<int> event;
    EXPECT_FALSE(event.HasSubscribers());
    event.Add(&a, &Listener::OnValue);
    const EventToken token = event.Add([&](int v) { log.push_back("f" + std::to_string(v)); });
    event.Add(&b, &Listener::OnValue);
    event.Invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "f1", "b1"}));

    log.clear();
    event.Remove(&a, &Listener::OnValue);
    event.Remove(token);
    event.Invoke(2);
    EXPECT_EQ(log, (std::vector<std::string>{"b2"}));
    event.Remove(&b, &Listener::OnValue);
    EXPECT_FALSE(event.HasSubscribers());
}

TEST(Event, HandlersMayRemoveAndAddWhileItRuns) {
    Event<> event;
    int first = 0, second = 0, added = 0;
    // Captured by reference, because the first handler is added before the second one's token
    // exists.
    EventToken secondToken = 0;
    event.Add([&] {
        ++first;
        event.Remove(secondToken);
        event.Add([&] { ++added; });
    });
    secondToken = event.Add([&] { ++second; });
    event.Invoke();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0) << "removed before its turn";
    EXPECT_EQ(added, 0) << "added during the invoke runs from the next one";
    event.Invoke();
    // The first handler has added another one during this run too, but that one waits, so the
    // count is 1 and not 2.
    EXPECT_EQ(added, 1);
}

TEST(Event, AHandlerMayDeleteTheEventsOwner) {
    struct Owner {
        Event<> clicked;
    };
    auto* owner = new Owner;
    int later = 0;
    // This frees the event while its Invoke is still on the stack, so Invoke must notice before it
    // looks for the next handler.
    owner->clicked.Add([&] { delete owner; });
    owner->clicked.Add([&] { ++later; });
    owner->clicked.Invoke();  // the address sanitizer build catches a touch of the freed event
    EXPECT_EQ(later, 0) << "handlers after the deleting one do not run";
}
