// Engine systems added or removed from inside another system's hook (a service made on first use).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "support/TestSupport.h"

namespace {

std::vector<std::string> g_calls;

struct Recording : hop::EngineSystem {
    explicit Recording(std::string n, int o = 0) : name(std::move(n)) { order = o; }
    void BeginFrame() override {
        g_calls.push_back(name + ".begin");
        if (onBegin) onBegin();
    }
    void OnFrame(float) override { g_calls.push_back(name + ".frame"); }
    std::string name;
    std::function<void()> onBegin;
};

TEST(EngineTest, ASystemAddedOrRemovedDuringAWalkJoinsOrLeavesWhenItEnds) {
    hoptest::ResetEngine();
    g_calls.clear();
    // Many systems, so that adding one during the walk would reallocate the list under it.
    std::vector<std::unique_ptr<Recording>> crowd;
    for (int i = 0; i < 40; ++i) crowd.push_back(std::make_unique<Recording>("s" + std::to_string(i), 10));
    for (auto& s : crowd) hop::Engine::AddSystem(s.get());
    Recording late("late", 0), adder("adder", 5);
    adder.onBegin = [&] {
        hop::Engine::AddSystem(&late);
        hop::Engine::RemoveSystem(crowd[39].get());
    };
    hop::Engine::AddSystem(&adder);

    hop::Engine::Frame(1.0f / 60);
    auto has = [](const std::string& c) { return std::find(g_calls.begin(), g_calls.end(), c) != g_calls.end(); };
    EXPECT_FALSE(has("late.begin")) << "added during the begin walk: joins after it";
    EXPECT_TRUE(has("late.frame")) << "and takes part in the rest of the frame";
    EXPECT_FALSE(has("s39.begin")) << "removed during the walk: not called after";
    EXPECT_FALSE(has("s39.frame"));
    EXPECT_TRUE(has("s38.frame"));

    adder.onBegin = nullptr;
    g_calls.clear();
    hop::Engine::Frame(1.0f / 60);
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(g_calls.front(), "late.begin") << "sorted by order once it joined";

    for (auto& s : crowd) hop::Engine::RemoveSystem(s.get());
    hop::Engine::RemoveSystem(&late);
    hop::Engine::RemoveSystem(&adder);
}

// A system is called for each hook its type overrides, its own or inherited, and one added as a plain
// EngineSystem for every hook.
TEST(EngineTest, SystemsAreCalledForTheHooksTheirTypesOverride) {
    hoptest::ResetEngine();
    g_calls.clear();
    struct Stepping : Recording {
        using Recording::Recording;
        void PhysicsStep(float) override { g_calls.push_back(name + ".step"); }
    };
    Stepping stepping("stepping", 1);
    Stepping plain("plain", 2);
    hop::Engine::AddSystem(&stepping);
    hop::Engine::AddSystem(static_cast<hop::EngineSystem*>(&plain));
    hop::Engine::Frame(0.02f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"stepping.begin", "plain.begin", "stepping.step", "plain.step",
                                                 "stepping.frame", "plain.frame"}));
    hop::Engine::RemoveSystem(&stepping);
    hop::Engine::RemoveSystem(&plain);
}

}  // namespace
