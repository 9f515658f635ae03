#include "platform/engine/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

std::vector<std::string> g_calls;

// Records its hooks under its object's name; onFrame runs once, inside its next OnFrame.
class Actor : public Component {
public:
    HOP_COMPONENT(Actor)
    std::function<void()> onFrame;
    void OnCreated() override { Note("created"); }
    void OnEnabled() override { Note("enabled"); }
    void OnDisabled() override { Note("disabled"); }
    void OnFirstFrame() override { Note("first"); }
    void OnFrame() override {
        Note("frame");
        if (auto act = std::exchange(onFrame, nullptr)) act();
    }
    void OnDestroyed() override { Note("destroyed"); }

private:
    void Note(const char* hook) { g_calls.push_back(Name() + "." + hook); }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        hoptest::LoadEmptyScene(dir_);
    }
    void TearDown() override { Engine::Reset(); }
    Scene& S() { return *Engine::ActiveScene(); }
    Actor* Make(const char* name, GameObject* parent = nullptr) {
        return S().CreateObject(name, parent ? &parent->GetTransform() : nullptr)->AddComponent<Actor>();
    }
    // Runs one frame and returns the hooks it called.
    std::vector<std::string> Frame() {
        g_calls.clear();
        Engine::Frame(0.016f);
        return g_calls;
    }
    hoptest::TempDir dir_;
};

using Calls = std::vector<std::string>;

// What a component does to another during the frame walk takes effect at once for removal and
// disabling, and from the next frame for additions and re-enabling; nobody runs twice in a frame.
TEST_F(SceneTest, ChangesMadeDuringTheFrameWalk) {
    struct Case {
        const char* name;
        std::function<void(Actor* a, Actor* b)> during;  // inside A's OnFrame, once
        Calls frame;                                     // the frame in which A acts
        Calls next;
    };
    const Case cases[] = {
        {"A removes B's object",
         [](Actor*, Actor* b) { Destroy(b->GetGameObject()); },
         {"A.frame", "B.disabled", "B.destroyed"},
         {"A.frame"}},
        {"A removes B", [](Actor*, Actor* b) { Destroy(b); }, {"A.frame", "B.disabled", "B.destroyed"}, {"A.frame"}},
        {"A removes itself",
         [](Actor* a, Actor*) { Destroy(a); },
         {"A.frame", "A.disabled", "A.destroyed", "B.frame"},
         {"B.frame"}},
        {"A disables B", [](Actor*, Actor* b) { b->SetEnabled(false); }, {"A.frame", "B.disabled"}, {"A.frame"}},
        {"A turns B off and on",
         [](Actor*, Actor* b) {
             b->SetEnabled(false);
             b->SetEnabled(true);
         },
         {"A.frame", "B.disabled", "B.enabled"},
         {"A.frame", "B.frame"}},
        {"A adds C",
         [](Actor* a, Actor*) { a->GetGameObject()->AddComponent<Actor>(); },
         {"A.frame", "A.created", "A.enabled", "B.frame"},
         {"A.first", "A.frame", "B.frame", "A.frame"}},
    };
    for (const Case& k : cases) {
        SetUp();
        Actor* a = Make("A");
        Actor* b = Make("B");
        Frame();  // first frames done
        a->onFrame = [&k, a, b] { k.during(a, b); };
        EXPECT_EQ(Frame(), k.frame) << k.name;
        EXPECT_EQ(Frame(), k.next) << k.name;
        TearDown();
    }
}

// A component asleep in a hook is skipped until woken, and then runs in its old place among the others:
// in the same walk when woken ahead of it, from the next when woken behind it, whether its place is still
// a hole or was compacted away. Disabled and enabled again it comes back awake, last like any re-enabled one.
TEST_F(SceneTest, ASleepingHookWakesInItsPlace) {
    struct Case {
        const char* name;
        std::function<void(Actor* a, Actor* b, Actor* c)> before;  // between frames
        char actor;                                                // whose next OnFrame runs `during`
        std::function<void(Actor* b)> during;
        Calls frame;
        Calls next;
    };
    auto sleep = [](Actor*, Actor* b, Actor*) { b->SleepHook(kHookFrame); };
    auto wake = [](Actor* b) { b->WakeHook(kHookFrame); };
    auto sleepAWalk = [this](Actor*, Actor* b, Actor*) {
        b->SleepHook(kHookFrame);
        Frame();
    };
    const Case cases[] = {
        {"asleep", sleep, 0, nullptr, {"A.frame", "C.frame"}, {"A.frame", "C.frame"}},
        {"woken ahead of the walk",
         sleep,
         'A',
         wake,
         {"A.frame", "B.frame", "C.frame"},
         {"A.frame", "B.frame", "C.frame"}},
        {"woken behind the walk", sleep, 'C', wake, {"A.frame", "C.frame"}, {"A.frame", "B.frame", "C.frame"}},
        {"put to sleep and woken ahead in one walk",
         nullptr,
         'A',
         [](Actor* b) {
             b->SleepHook(kHookFrame);
             b->WakeHook(kHookFrame);
         },
         {"A.frame", "B.frame", "C.frame"},
         {"A.frame", "B.frame", "C.frame"}},
        {"sleeps in its own hook",
         nullptr,
         'B',
         [](Actor* b) { b->SleepHook(kHookFrame); },
         {"A.frame", "B.frame", "C.frame"},
         {"A.frame", "C.frame"}},
        {"woken between frames after a walk",
         [this](Actor*, Actor* b, Actor*) {
             b->SleepHook(kHookFrame);
             Frame();
             b->WakeHook(kHookFrame);
         },
         0,
         nullptr,
         {"A.frame", "B.frame", "C.frame"},
         {"A.frame", "B.frame", "C.frame"}},
        {"woken ahead of the walk after a walk",
         sleepAWalk,
         'A',
         wake,
         {"A.frame", "B.frame", "C.frame"},
         {"A.frame", "B.frame", "C.frame"}},
        {"woken behind the walk after a walk",
         sleepAWalk,
         'C',
         wake,
         {"A.frame", "C.frame"},
         {"A.frame", "B.frame", "C.frame"}},
        {"disabled and enabled asleep",
         [](Actor*, Actor* b, Actor*) {
             b->SleepHook(kHookFrame);
             b->SetEnabled(false);
             b->SetEnabled(true);
         },
         0,
         nullptr,
         {"A.frame", "C.frame", "B.frame"},
         {"A.frame", "C.frame", "B.frame"}},
    };
    for (const Case& k : cases) {
        SetUp();
        Actor* a = Make("A");
        Actor* b = Make("B");
        Actor* c = Make("C");
        Frame();  // first frames done
        if (k.before) k.before(a, b, c);
        if (k.actor) (k.actor == 'A' ? a : k.actor == 'B' ? b : c)->onFrame = [&k, b] { k.during(b); };
        EXPECT_EQ(Frame(), k.frame) << k.name;
        EXPECT_EQ(Frame(), k.next) << k.name;
        TearDown();
    }
}

// Deactivating a parent disables every running component below it; a component on an object that was
// never active is created only when the object first becomes active.
TEST_F(SceneTest, ActivityFollowsTheHierarchy) {
    Actor* parent = Make("P");
    GameObject* p = parent->GetGameObject();
    Make("C", p);
    GameObject* late = S().CreateObject("L", &p->GetTransform());
    late->SetActive(false);
    late->AddComponent<Actor>();
    EXPECT_EQ(g_calls, (Calls{"P.created", "P.enabled", "C.created", "C.enabled"}));
    Frame();

    g_calls.clear();
    p->SetActive(false);
    EXPECT_EQ(g_calls, (Calls{"P.disabled", "C.disabled"}));
    EXPECT_EQ(Frame(), Calls{}) << "nothing below an inactive object runs";
    EXPECT_EQ(S().FindFirst<Actor>(), nullptr);
    EXPECT_EQ(S().FindFirst<Actor>(true), parent);

    late->SetActive(true);  // its parent is still inactive
    EXPECT_EQ(g_calls, Calls{});
    p->SetActive(true);
    EXPECT_EQ(g_calls, (Calls{"P.enabled", "C.enabled", "L.created", "L.enabled"}));
    EXPECT_EQ(Frame(), (Calls{"L.first", "P.frame", "C.frame", "L.frame"}))
        << "only the never-started component has a first frame";
    std::vector<Actor*> all;
    S().FindAll(all);
    EXPECT_EQ(all.size(), 3u);
}

// A hook that throws is logged under its type and hook; the other components keep running.
TEST_F(SceneTest, AThrowingHookIsLoggedAndTheFrameGoesOn) {
    hoptest::LogCapture log;
    Actor* a = Make("A");
    Make("B");
    Frame();
    a->onFrame = [] { throw std::runtime_error("bad state"); };
    EXPECT_EQ(Frame(), (Calls{"A.frame", "B.frame"}));
    EXPECT_TRUE(log.Contains("Actor.OnFrame failed: bad state"));
}

// Removed objects leave the counts and lookups at once; their memory goes at the end of the frame.
TEST_F(SceneTest, RemovedObjectsAreGoneFromLookupsAtOnce) {
    Actor* a = Make("A");
    Make("B", a->GetGameObject());
    Make("C");
    ASSERT_EQ(S().ObjectCount(), 3u);
    Destroy(a->GetGameObject());
    EXPECT_EQ(S().ObjectCount(), 1u);
    EXPECT_EQ(S().Find("A"), nullptr);
    EXPECT_EQ(S().Find("A/B"), nullptr);
    std::vector<GameObject*> roots;
    S().Roots(roots);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->Name(), "C");
    Frame();
    EXPECT_EQ(S().ObjectCount(), 1u);
    Make("A");
    EXPECT_NE(S().Find("A"), nullptr) << "a new object of the old name is found";
}

TEST_F(SceneTest, FindFollowsPathsFromARoot) {
    GameObject* a = S().CreateObject("A");
    GameObject* b = S().CreateObject("B", &a->GetTransform());
    GameObject* c = S().CreateObject("C", &b->GetTransform());
    struct Case {
        const char* path;
        GameObject* found;
    };
    const Case cases[] = {
        {"A", a},      {"A/B", b},       {"A/B/C", c},     {"A/./B", b},      {"A/B/../B/C", c},
        {"A//B", b},   {"A/B/", b},      {"A/X", nullptr}, {"B", nullptr},    {"A/B/C/D", nullptr},
        {"", nullptr}, {"X/B", nullptr}, {"A/B/..", a},    {"A/..", nullptr},
    };
    for (const Case& k : cases) EXPECT_EQ(S().Find(k.path), k.found) << '"' << k.path << '"';
    EXPECT_EQ(c->Path(), "A/B/C");
}

}  // namespace
