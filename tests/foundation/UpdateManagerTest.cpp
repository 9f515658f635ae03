/*
 * Checks when the update dispatcher calls registered objects, with which delta, and what it does
 * when a callback throws or its object is destroyed. Probes append a record of every callback to
 * one global list; a test registers probes, runs frames and compares that list, and sometimes the
 * log, with what it expects. The fixture clears the list and loads an empty scene first, then
 * unregisters its probes and resets the engine. Tests that loop over a table call TearDown and
 * SetUp by hand after a case, so that the next one starts from an empty list and from frame 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/UpdateManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "support/TestSupport.h"

using namespace UpdateSys;
using namespace UpdateSystem;

namespace {

struct Call {
    std::string who;
    char kind;  // 'u' update, 'f' fixed, 's' second fixed, 'l' late
    float dt;
    int64_t frame;
};
// Shared by all probes, so its order is the real order of calls across objects and kinds. SetUp
// empties it; a test that runs a preparatory frame must clear it or remember its size.
std::vector<Call> g_calls;

// One object implements all four interfaces, so it can sit in several of the dispatcher's lists at
// once, and the kind letter tells which list called it.
class Probe : public IUpdatable, public IFixedUpdatable, public ISecondFixedUpdatable, public ILateUpdatable {
public:
    explicit Probe(std::string n) : name(std::move(n)) {}
    std::string name;
    std::function<void(Probe&)> onCall;  // runs inside each callback

    void OnSystemUpdate(float dt) override { Record('u', dt); }
    void OnSystemFixedUpdate(float dt) override { Record('f', dt); }
    void OnSystemSecondFixedUpdate(float dt) override { Record('s', dt); }
    void OnSystemLateUpdate(float dt) override { Record('l', dt); }

private:
    void Record(char kind, float dt) {
        // Recorded before onCall runs, so a callback that throws or stops its own probe still
        // counts as called in that frame.
        g_calls.push_back({name, kind, dt, hop::Time::FrameCount()});
        // Calling an empty std::function would throw, and the dispatcher would then drop the
        // probe, hence the test.
        if (onCall) onCall(*this);
    }
};

// Calls of one kind per frame: "a,b" for frame 1 and so on (names sorted, since no order is promised).
std::vector<std::string> CallsPerFrame(char kind, int frames) {
    // Frame f lands at index f - 1. A frame without calls stays in the result as an empty string,
    // so the result has as many entries as frames asked for.
    std::vector<std::vector<std::string>> per(static_cast<size_t>(frames));
    for (const Call& c : g_calls)
        if (c.kind == kind && c.frame >= 1 && c.frame <= frames) per[static_cast<size_t>(c.frame - 1)].push_back(c.who);
    std::vector<std::string> out;
    for (auto& names : per) {
        std::sort(names.begin(), names.end());
        std::string s;
        // The comma goes in front of every name but the first: "a", then "a,b".
        for (const auto& n : names) s += (s.empty() ? "" : ",") + n;
        out.push_back(s);
    }
    return out;
}

class UpdateManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        hoptest::LoadEmptyScene(dir_);  // the first load runs UpdateManager::Init
    }
    void TearDown() override {
        // The callbacks are cleared first because the passes below may still reach a probe, and a
        // leftover one could throw or register something again. Stopping a probe that was not
        // registered is harmless, so no record of what the test started is needed.
        for (Probe* p : {&a, &b, &c}) {
            p->onCall = nullptr;
            UpdateManager::StopUpdate(p);
            UpdateManager::StopFixedUpdate(p);
            UpdateManager::StopSecondFixedUpdate(p);
            UpdateManager::StopLateUpdate(p);
        }
        // Stop requests wait for the next pass, so the passes are run directly to apply them
        // before the engine is reset.
        UpdateManager::DoUpdate();
        UpdateManager::DoFixedUpdate();
        UpdateManager::DoLateUpdate();
        hop::Engine::Reset();
    }
    // Frames of one fixed step each.
    void Frames(int n) { hoptest::RunFrames(n, hop::Time::FixedDeltaTime()); }

    hoptest::TempDir dir_;
    Probe a{"a"}, b{"b"}, c{"c"};
};

// One row of the registration table; the same requests go to the update, fixed and second fixed
// lists, which must agree.
struct RegistrationCase {
    const char* name;
    bool activeBefore;           // registered and through one frame already
    std::vector<char> requests;  // '+' Start, '-' Stop, made before the next frame
    int callsNextFrame;
};

TEST_F(UpdateManagerTest, LastRequestBeforeAFrameWins) {
    const RegistrationCase cases[] = {
        {"start", false, {'+'}, 1},
        {"start then stop", false, {'+', '-'}, 0},
        {"stop then start", false, {'-', '+'}, 1},
        {"start twice", false, {'+', '+'}, 1},
        {"stop never registered", false, {'-'}, 0},
        {"active, start again", true, {'+'}, 1},
        {"active, stop", true, {'-'}, 0},
        {"active, stop then start", true, {'-', '+'}, 1},
        {"active, start then stop", true, {'+', '-'}, 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        if (tc.activeBefore) {
            UpdateManager::StartUpdate(&a);
            UpdateManager::StartFixedUpdate(&a);
            UpdateManager::StartSecondFixedUpdate(&a);
            Frames(1);
        }
        // Drops the calls of the activating frame, so that only the next frame is counted.
        g_calls.clear();
        for (char r : tc.requests) {
            if (r == '+') {
                UpdateManager::StartUpdate(&a);
                UpdateManager::StartFixedUpdate(&a);
                UpdateManager::StartSecondFixedUpdate(&a);
            } else {
                UpdateManager::StopUpdate(&a);
                UpdateManager::StopFixedUpdate(&a);
                UpdateManager::StopSecondFixedUpdate(&a);
            }
        }
        Frames(1);
        for (char kind : {'u', 'f', 's'}) {
            // One frame holds one fixed step, so 1 is the full count for every kind. "start twice"
            // also expects 1: a duplicate registration does not double the calls.
            const auto n =
                std::count_if(g_calls.begin(), g_calls.end(), [&](const Call& call) { return call.kind == kind; });
            EXPECT_EQ(n, tc.callsNextFrame) << "kind " << kind;
        }
        // The next case needs the probe unregistered again. The closing SetUp also leaves a valid
        // state for the TearDown that the test framework runs at the end.
        TearDown();
        SetUp();
    }
}

TEST_F(UpdateManagerTest, ChangesMadeInsideACallbackTakeEffectNextPass) {
    // a stops itself on its first call; b, on its first call, registers c.
    a.onCall = [](Probe& self) { UpdateManager::StopUpdate(&self); };
    // This runs on every call of b, so from frame 2 on it registers c again, which must not add a
    // second call.
    b.onCall = [this](Probe&) { UpdateManager::StartUpdate(&c); };
    UpdateManager::StartUpdate(&a);
    UpdateManager::StartUpdate(&b);
    Frames(3);
    // In frame 1 the pass does not yet call c, registered during it; c joins in frame 2, when a
    // has gone.
    EXPECT_EQ(CallsPerFrame('u', 3), (std::vector<std::string>{"a,b", "b,c", "b,c"}));
}

TEST_F(UpdateManagerTest, SecondFixedRegisteredByAFixedCallbackRunsInTheSameStep) {
    a.onCall = [this](Probe&) { UpdateManager::StartSecondFixedUpdate(&b); };
    UpdateManager::StartFixedUpdate(&a);
    // The fixed pass runs before the second fixed pass of the same step, and the latter picks up
    // requests made during the former, so b is called without waiting for another step.
    Frames(1);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].who + g_calls[0].kind, "af");
    EXPECT_EQ(g_calls[1].who + g_calls[1].kind, "bs");
    EXPECT_EQ(g_calls[0].frame, g_calls[1].frame);
}

TEST_F(UpdateManagerTest, DeltasAreTheFrameDeltaAndOneFixedValueForBothPhysicsHalves) {
    hop::Time::SetTimeScale(0.5f);
    UpdateManager::StartUpdate(&a);
    UpdateManager::StartFixedUpdate(&a);
    UpdateManager::StartSecondFixedUpdate(&a);
    // Scaled delta: 0.08 x 0.5 = 0.04.
    hoptest::RunFrames(2, 0.08f);  // 0.04 s of game time a frame: two physics steps each
    int fixed = 0;
    for (const Call& call : g_calls) {
        if (call.kind == 'u') EXPECT_FLOAT_EQ(call.dt, 0.04f);
        else {
            // Compared exactly, since the fixed value must arrive unchanged; the frame delta above
            // is a product and gets a tolerance.
            EXPECT_EQ(call.dt, hop::Time::FixedDeltaTime());
            ++fixed;
        }
    }
    // 2 frames x 2 steps x 2 kinds (fixed and second fixed) = 8.
    EXPECT_EQ(fixed, 8);
}

TEST_F(UpdateManagerTest, LateRegistrationsAreAcceptedButNeverCalled) {
    UpdateManager::StartLateUpdate(&a);
    Frames(3);
    EXPECT_TRUE(g_calls.empty());
}

// The line is the whole log expected for the case. The second fixed kind reports under the same
// [FixedUpdate] label as the fixed one.
struct FailureCase {
    const char* name;
    char kind;
    const char* line;
};

TEST_F(UpdateManagerTest, FailingCallbackIsLoggedAndDroppedWhileTheOthersGoOn) {
    const FailureCase cases[] = {
        {"update", 'u', "error: [Update] Unhandled ex:: bad value Stack: "},
        {"fixed", 'f', "error: [FixedUpdate] Unhandled ex:: bad value Stack: "},
        {"second fixed", 's', "error: [FixedUpdate] Unhandled ex:: bad value Stack: "},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        hoptest::LogCapture log;
        // Set again for every case, because TearDown clears it.
        b.onCall = [](Probe&) { throw std::runtime_error("bad value"); };
        for (Probe* p : {&a, &b, &c}) {
            if (tc.kind == 'u') UpdateManager::StartUpdate(p);
            if (tc.kind == 'f') UpdateManager::StartFixedUpdate(p);
            if (tc.kind == 's') UpdateManager::StartSecondFixedUpdate(p);
        }
        Frames(3);
        // In frame 1 b is listed because it is recorded before it throws; c or a coming after it
        // must still be called.
        EXPECT_EQ(CallsPerFrame(tc.kind, 3), (std::vector<std::string>{"a,b,c", "a,c", "a,c"}));
        // The whole log is compared, so a second message from b in frame 2 or 3 would fail here.
        EXPECT_EQ(log.Lines(), std::vector<std::string>{tc.line});
        TearDown();
        SetUp();
    }
}

TEST_F(UpdateManagerTest, ExceptionOfAnyTypeIsCaught) {
    hoptest::LogCapture log;
    // An int has no what(), so the message part of the logged line is empty and two spaces meet
    // before "Stack:".
    a.onCall = [](Probe&) { throw 42; };
    UpdateManager::StartUpdate(&a);
    Frames(2);
    EXPECT_EQ(CallsPerFrame('u', 2), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"error: [Update] Unhandled ex::  Stack: "});
}

TEST_F(UpdateManagerTest, RegistrationsOutliveSceneLoads) {
    UpdateManager::StartUpdate(&a);
    Frames(1);
    hop::Engine::ReloadScene();
    Frames(2);  // the reload happens at the end of the first of these
    // The frame number runs on through the reload, so the three calls fall in frames 1, 2 and 3.
    EXPECT_EQ(CallsPerFrame('u', 3), (std::vector<std::string>{"a", "a", "a"}));
}

// A destroyed object is never called again, whenever it goes: registered and active, registered but
// not yet active, or destroyed by another object's callback in the middle of a pass. The doomed probe
// lives in storage the test keeps, so a call after its destruction would reach its interface's pure
// function and stop the test for sure instead of reading freed memory.
TEST_F(UpdateManagerTest, ADestroyedObjectIsNeverCalledAgain) {
    struct Case {
        const char* name;
        bool activeFirst;    // through one frame before it goes
        bool byOtherInPass;  // destroyed by a's callback, else between frames
    };
    const Case cases[] = {
        {"active, between frames", true, false},
        {"not yet active", false, false},
        {"by another, inside the pass", true, true},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        alignas(Probe) unsigned char storage[sizeof(Probe)];
        Probe* doomed = new (storage) Probe("d");
        bool alive = true;
        size_t destroyedAt = 0;  // index in g_calls
        // Safe to repeat: a's callback runs it up to nine times, and the flag keeps the destructor
        // to one run.
        auto destroy = [&] {
            if (!alive) return;
            alive = false;
            doomed->~Probe();
            // Calls of the doomed probe before this index are legitimate, for it may have run
            // earlier in the same pass; from here on there may be none.
            destroyedAt = g_calls.size();
        };
        for (Probe* p : {doomed, &a}) {
            UpdateManager::StartUpdate(p);
            UpdateManager::StartFixedUpdate(p);
            UpdateManager::StartSecondFixedUpdate(p);
        }
        if (tc.activeFirst) Frames(1);
        // The callback refers to locals of this iteration, so it must not outlive them; the
        // TearDown at the end of the loop body clears it.
        if (tc.byOtherInPass) a.onCall = [&](Probe&) { destroy(); };
        else destroy();
        const size_t before = g_calls.size();
        Frames(3);
        ASSERT_FALSE(alive);
        for (size_t i = destroyedAt; i < g_calls.size(); ++i)
            EXPECT_EQ(g_calls[i].who, "a") << g_calls[i].kind << " in frame " << g_calls[i].frame;
        // 3 frames x 3 kinds = 9, counted from the saved size so that the activating frame is left
        // out.
        EXPECT_EQ(std::count_if(g_calls.begin() + static_cast<std::ptrdiff_t>(before), g_calls.end(),
                                [](const Call& call) { return call.who == "a"; }),
                  9)
            << "the others go on";
        TearDown();
        SetUp();
    }
}

}  // namespace
