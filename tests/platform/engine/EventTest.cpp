#include "platform/engine/Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "platform/engine/Resources.h"
#include "platform/engine/Trace.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

// A handler target that records which target was called, and may act once while being called.
struct Listener {
    char id;
    std::string* calls;
    std::function<void()> during = nullptr;
    void On(int32_t) {
        *calls += id;
        if (auto act = std::exchange(during, nullptr)) act();
    }
};

TEST(EventTest, UnsubscribeRemovesTheLastEqualRegistration) {
    struct Case {
        const char* ops;  // "+A" subscribes A's handler, "-A" unsubscribes it
        const char* calls;
    };
    const Case cases[] = {
        {"", ""},
        {"-A", ""},
        {"+A -B", "A"},
        {"+A +A", "AA"},
        {"+A +A -A", "A"},
        {"+A +B +A -A", "AB"},
        {"+A +B -A -A", "B"},
        {"+B +A +B -B +B", "BAB"},
    };
    for (const Case& c : cases) {
        Event<int32_t> evt;
        std::string calls;
        Listener a{'A', &calls, nullptr}, b{'B', &calls, nullptr};
        std::istringstream in(c.ops);
        for (std::string op; in >> op;) {
            Listener* t = op[1] == 'A' ? &a : &b;
            if (op[0] == '+') evt.Subscribe<&Listener::On>(t);
            else evt.Unsubscribe<&Listener::On>(t);
        }
        evt.Raise(1);
        EXPECT_EQ(calls, c.calls) << c.ops;
    }
}

// Changes made by a handler during a raise apply from the next raise on.
TEST(EventTest, RaiseCallsASnapshot) {
    struct Case {
        const char* name;
        std::function<void(Event<int32_t>& evt, Listener& a, Listener& b, Listener& c)> during;  // once, inside A
        const char* first;
        const char* second;
    };
    using E = Event<int32_t>;
    const Case cases[] = {
        {"A removes itself", [](E& e, Listener& a, Listener&, Listener&) { e.Unsubscribe<&Listener::On>(&a); }, "AB",
         "B"},
        {"A removes B", [](E& e, Listener&, Listener& b, Listener&) { e.Unsubscribe<&Listener::On>(&b); }, "AB", "A"},
        {"A adds C", [](E& e, Listener&, Listener&, Listener& c) { e.Subscribe<&Listener::On>(&c); }, "AB", "ABC"},
        {"A adds itself again", [](E& e, Listener& a, Listener&, Listener&) { e.Subscribe<&Listener::On>(&a); }, "AB",
         "ABA"},
        {"A clears the list", [](E& e, Listener&, Listener&, Listener&) { e.Clear(); }, "AB", ""},
        {"A raises again", [](E& e, Listener&, Listener&, Listener&) { e.Raise(2); }, "AABB", "AB"},
    };
    for (const Case& k : cases) {
        E evt;
        std::string calls;
        Listener a{'A', &calls, nullptr}, b{'B', &calls, nullptr}, c{'C', &calls, nullptr};
        a.during = [&] { k.during(evt, a, b, c); };
        evt.Subscribe<&Listener::On>(&a);
        evt.Subscribe<&Listener::On>(&b);
        evt.Raise(1);
        EXPECT_EQ(calls, k.first) << k.name;
        calls.clear();
        evt.Raise(2);
        EXPECT_EQ(calls, k.second) << k.name;
    }
}

// A free function is told apart by its context pointer: the same function under two contexts is two
// registrations, and removing one leaves the other.
TEST(EventTest, FreeFunctionsAreRegisteredWithTheirContext) {
    Event<int32_t> evt;
    int first = 0, second = 0;
    auto add = [](void* target, int32_t n) { *static_cast<int*>(target) += n; };
    evt.Subscribe(add, &first);
    evt.Subscribe(add, &second);
    EXPECT_EQ(evt.Count(), 2u);
    EXPECT_TRUE(evt.Contains(&second));
    evt.Raise(3);
    evt.Unsubscribe(add, &first);
    evt.Raise(4);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 7);
    EXPECT_FALSE(evt.Contains(&first));
    evt.Unsubscribe(add, &first);  // no longer there: nothing happens
    EXPECT_EQ(evt.Count(), 1u);
}

// A list with a name writes a trace line per raise; one without writes none.
TEST(EventTest, OnlyNamedListsAreTraced) {
    hoptest::TempDir dir;
    hoptest::ResetEngine();
    const std::string file = dir.File("trace.jsonl");
    ASSERT_TRUE(Trace::Open(file));
    Event<int32_t, std::string> named("Named");
    Event<int32_t, std::string> unnamed;
    named.Raise(-2, "a \"b\"");
    unnamed.Raise(5, "c");
    Trace::Close();
    std::string text;
    ASSERT_TRUE(ReadTextFile(file, text));
    EXPECT_EQ(text, "{\"frame\":0,\"time\":0.000,\"event\":\"Named\",\"args\":[-2,\"a \\\"b\\\"\"]}\n");
}

}  // namespace
