/*
 * Steps a scene frame by frame and compares tweened values with results worked out by hand. A
 * typical test builds tweens on scene objects or local variables, runs a chosen length of time,
 * then reads values, callback counts and handle states. The scene, the clock and the running
 * tweens are shared engine state, so the fixture loads an empty scene before each test and resets
 * the engine afterwards. Locals reached through getters, setters and callbacks must outlive the
 * frames that run their tweens, which is why endless tweens are killed before their variables go
 * out of scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"
#include "platform/tween/Tweens.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

// A frame length that adds up exactly, so slot boundaries are hit on the dot.
constexpr float kDt = 0.0625f;

// Has no behaviour of its own; it gives the owner-removal test a component to link a tween to and
// then destroy.
class Holder : public Component {
public:
    HOP_COMPONENT(Holder)
};
HOP_REGISTER_COMPONENT(Holder);

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override { hoptest::LoadEmptyScene(dir_); }
    void TearDown() override { Engine::Reset(); }
    GameObject* Make(const char* name = "T") { return Engine::ActiveScene()->CreateObject(name); }
    // Turns seconds into whole frames, rounding to the nearest: 0.4375 s gives 7 frames and 1.25 s
    // gives 20. Lengths that are multiples of kDt come out exact.
    static void Run(float seconds) { hoptest::RunFrames(static_cast<int>(seconds / kDt + 0.5f), kDt); }

    // A float tweened from 0 to `to`; the lambdas capture only a pointer, as game code does.
    Tween Value(float& v, float to, float duration) {
        // Taking &v in the capture stores the address of the caller's float, not of the parameter,
        // so the lambdas stay valid after this helper returns, as long as that float lives.
        return Tweens::To<float>([p = &v] { return *p; }, [p = &v](float x) { *p = x; }, to, duration);
    }
    // Destroyed with the fixture, after TearDown has reset the engine, so the directory outlasts
    // the scene loaded from it.
    hoptest::TempDir dir_;
};

// Turns the local x axis by the rotation and reads its heading in degrees, so it suits rotations
// about z only. Negative headings are wrapped: -90 comes back as 270.
float AngleZ(const Transform& t) {
    Vec3 right = t.LocalRotation() * Vec3::Right();
    float a = std::atan2(right.y, right.x) * kRad2Deg;
    return a < 0 ? a + 360 : a;
}

TEST_F(TweenTest, TransformTweensReachTheirTargetsWithTheDefaultOutQuad) {
    GameObject* parent = Make("Parent");
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    GameObject* o = Make("O");
    o->GetTransform().SetParent(&parent->GetTransform(), false);
    Transform& t = o->GetTransform();

    int completed = 0;
    // Move takes a world position while the parent sits at x 10, so a mix-up of world and local
    // space would show in the x values below.
    Tween move = Tweens::Move(t, {14, 4, 0}, 1).OnComplete([&] { ++completed; });
    Tweens::Scale(t, 3, 1);
    Run(0.5f);
    EXPECT_NEAR(t.Position().x, 13, 1e-4f);  // 0.75 of the way from world x 10 to 14
    // Scale goes from 1 to 3, and OutQuad at half time is 0.75: 1 + 2 * 0.75 = 2.5.
    EXPECT_NEAR(t.LocalScale().y, 2.5f, 1e-4f);
    EXPECT_TRUE(move.IsPlaying());
    // Brings the total to 1.25 s, past the end, so the handle must be inactive and OnComplete must
    // have run exactly once.
    Run(0.75f);
    EXPECT_NEAR(t.Position().x, 14, 1e-5f);
    EXPECT_NEAR(t.LocalPosition().y, 4, 1e-5f);
    EXPECT_EQ(t.LocalScale(), Vec3(3, 3, 3));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(move.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, ValueTweensOfEveryKindThroughGetterAndSetter) {
    int32_t coins = 100;
    Vec2 anchored{0, 0};
    Vec3 v3{1, 1, 1};
    Color c{1, 1, 1, 1};
    float alpha = 1;
    Tweens::To<int32_t>([&] { return coins; }, [&](int32_t x) { coins = x; }, 127, 1);
    Tweens::AnchorPos([&] { return anchored; }, [&](Vec2 p) { anchored = p; }, {10.2f, -3}, 1, true);
    Tweens::To<Vec3>([&] { return v3; }, [&](Vec3 x) { v3 = x; }, {3, 1, -1}, 1).SetEase(Ease::Linear);
    Tweens::To<Color>([&] { return c; }, [&](Color x) { c = x; }, {0, 0, 1, 0}, 1).SetEase(Ease::Linear);
    Tweens::Fade([&] { return alpha; }, [&](float a) { alpha = a; }, 0.5f, 1).SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_EQ(coins, 120);             // 100 + 27 * 0.75, rounded
    // At 0.75 the raw values are 7.65 and -2.25; the first shows that snapping rounds, since
    // cutting off the fraction would give 7.
    EXPECT_EQ(anchored, Vec2(8, -2));  // snapped to whole units
    EXPECT_NEAR(v3.x, 2, 1e-5f);
    EXPECT_NEAR(v3.z, 0, 1e-5f);
    EXPECT_NEAR(c.r, 0.5f, 1e-5f);
    EXPECT_NEAR(c.b, 1, 1e-5f);
    EXPECT_NEAR(alpha, 0.75f, 1e-5f);
    Run(0.5f);
    EXPECT_EQ(coins, 127);
    // Snapping applies to the end value too: the target 10.2 lands on 10.
    EXPECT_EQ(anchored, Vec2(10, -3));
    EXPECT_EQ(c, Color(0, 0, 1, 0));
}

TEST_F(TweenTest, RelativeTweensAddToTheValueFoundAtTheStart) {
    GameObject* o = Make();
    o->GetTransform().SetLocalPosition({2, 0, 0});
    Tweens::MoveLocal(o->GetTransform(), {1, 1, 0}, 0.5f).SetRelative();
    o->GetTransform().SetLocalPosition({5, 0, 0});  // read when the tween starts, not when it is made
    // The start is read as x 5, so the end is 5 + 1 = 6; a start taken at creation would have
    // given 3.
    Run(1);
    EXPECT_EQ(o->GetTransform().LocalPosition(), Vec3(6, 1, 0));
}

TEST_F(TweenTest, DelayHoldsTheStartAndOnStartComesWithTheFirstUpdate) {
    float v = 0;
    int starts = 0;
    Value(v, 1, 1).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] { ++starts; });
    // Seven frames, one short of the delay, so neither the value nor OnStart may have reacted yet.
    Run(0.4375f);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(starts, 0);
    Run(0.3125f);  // 0.25 s past the delay
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(v, 0.25f, 1e-5f);
}

TEST_F(TweenTest, SequenceLaysOutItsTimelineAndRunsEverythingInOrder) {
    std::vector<std::string> log;
    float a = 0, b = 0, c = 0, d = 0;
    // Each callback keeps its own copy of the name, because the parameter is gone by the time the
    // callback runs; the log is shared by reference.
    auto traced = [&](float& v, float duration, std::string name) {
        return Value(v, 1, duration).OnStart([&log, name] { log.push_back(name + "+"); }).OnComplete([&log, name] {
            log.push_back(name + "-");
        });
    };
    Sequence s = Sequence::Create();
    // Resulting timeline: a runs 0 to 1, b joins it from 0 to 0.5, the gap lasts until 1.5, the
    // callback sits at 1.5 and c fills 1.5 to 2. Insert puts d at 0.25 to 0.5 without moving the
    // end, so the length stays 2.
    s.Append(traced(a, 1, "a"))
        .Join(traced(b, 0.5f, "b"))
        .AppendInterval(0.5f)
        .AppendCallback([&] { log.push_back("cb"); })
        .Append(traced(c, 0.5f, "c"))
        .Insert(0.25f, traced(d, 0.25f, "d"))
        .OnComplete([&] { log.push_back("seq-"); });
    EXPECT_FLOAT_EQ(s.Duration(), 2.0f);

    // Stops inside the gap. Both b and d end at 0.5, and b, which was added and started earlier,
    // must log first.
    Run(1.25f);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a+", "b+", "d+", "b-", "d-", "a-"}));
    Run(1);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"a+", "b+", "d+", "b-", "d-", "a-", "cb", "c+", "c-", "seq-"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceEaseMapsItsTimelineAndDefaultsToLinear) {
    float plain = 0, eased = 0;
    Sequence linear = Sequence::Create();
    linear.Append(Value(plain, 1, 1));  // the tween keeps its own OutQuad
    Sequence quad = Sequence::Create();
    quad.Append(Value(eased, 1, 1).SetEase(Ease::Linear)).SetEase(Ease::InQuad);
    Run(0.5f);
    EXPECT_NEAR(plain, 0.75f, 1e-5f);
    // InQuad turns half of the timeline into 0.25, and the linear child shows that position
    // directly. Above, the linear sequence passes 0.5 through and the child's OutQuad makes it
    // 0.75.
    EXPECT_NEAR(eased, 0.25f, 1e-5f);
}

TEST_F(TweenTest, LoopsRestartYoyoAndIncrement) {
    struct Case {
        LoopType type;
        int32_t loops;
        Ease ease;
        float at;
        float expected;
    };
    // Each pass takes 1 s and covers 0 to 10. At 1.25 s the second pass is a quarter done: Restart
    // gives 2.5, Yoyo runs back from 10 to 7.5, and Incremental adds the finished pass, 10 + 2.5 =
    // 12.5. A finished Yoyo with an even number of loops ends at its start value, 0.
    const Case cases[] = {
        {LoopType::Restart, 3, Ease::Linear, 1.25f, 2.5f},
        {LoopType::Restart, 3, Ease::Linear, 4, 10},
        {LoopType::Yoyo, 3, Ease::Linear, 1.25f, 7.5f},
        {LoopType::Yoyo, 3, Ease::OutQuad, 1.25f, 9.375f},  // the way back is the ease run backwards
        {LoopType::Yoyo, 3, Ease::Linear, 2.25f, 2.5f},
        {LoopType::Yoyo, 2, Ease::Linear, 4, 0},
        {LoopType::Yoyo, -1, Ease::Linear, 5.25f, 7.5f},
        {LoopType::Incremental, 3, Ease::Linear, 1.25f, 12.5f},
        {LoopType::Incremental, 3, Ease::Linear, 4, 30},
        {LoopType::Incremental, -1, Ease::Linear, 5.25f, 52.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " loops " << c.loops << " at " << c.at);
        float v = 0;
        Tween t = Value(v, 10, 1).SetEase(c.ease).SetLoops(c.loops, c.type);
        Run(c.at);
        EXPECT_NEAR(v, c.expected, 1e-4f);
        // With 1 s passes, a finite tween lives for as many seconds as it has loops; a negative
        // count keeps it alive without end.
        EXPECT_EQ(t.IsActive(), c.loops < 0 || c.at < static_cast<float>(c.loops));
        // Endless cases would otherwise go on writing to v after this iteration has ended.
        t.Kill();
    }
}

TEST_F(TweenTest, LoopingSequencesMoveBackAndForthAndIncrement) {
    GameObject* o = Make();
    Transform& t = o->GetTransform();
    Sequence mover = Sequence::Create();
    // Both legs keep their OutQuad: 0.5 s into the first gives 4 * 0.75 = 3, and 0.5 s into the
    // second gives 4 - 3 = 1.
    mover.Append(Tweens::MoveLocal(t, {4, 0, 0}, 1)).Append(Tweens::MoveLocal(t, {0, 0, 0}, 1)).SetLoops(-1);
    Run(0.5f);
    EXPECT_NEAR(t.LocalPosition().x, 3, 1e-4f);
    Run(1);
    EXPECT_NEAR(t.LocalPosition().x, 1, 1e-4f);
    Run(1);
    EXPECT_NEAR(t.LocalPosition().x, 3, 1e-4f);  // second pass starts over
    mover.Kill();

    float v = 0;
    Sequence steps = Sequence::Create();
    // Each pass adds 1 to where the last one ended, so 1.5 s gives 1 + 0.5 and three passes end at
    // 3.
    steps.Append(Value(v, 1, 1).SetEase(Ease::Linear).SetRelative()).SetLoops(3, LoopType::Incremental);
    Run(1.5f);
    EXPECT_NEAR(v, 1.5f, 1e-4f);
    Run(2);
    EXPECT_NEAR(v, 3, 1e-4f);
    EXPECT_FALSE(steps.IsActive());

    float y = 0;
    Sequence yoyo = Sequence::Create();
    // A pass lasts 2 s with its gap. Played backwards the gap comes first, so y stays at 1 until 3
    // s and has fallen to 0.5 at 3.5 s.
    yoyo.Append(Value(y, 1, 1).SetEase(Ease::Linear)).AppendInterval(1).SetLoops(2, LoopType::Yoyo);
    Run(2.5f);  // on the way back, still in the interval
    EXPECT_NEAR(y, 1, 1e-4f);
    Run(1);
    EXPECT_NEAR(y, 0.5f, 1e-4f);
    Run(1);
    EXPECT_NEAR(y, 0, 1e-4f);
    EXPECT_FALSE(yoyo.IsActive());
}

TEST_F(TweenTest, RotationModes) {
    struct Case {
        RotateMode mode;
        float startZ;
        Vec3 euler;
        float at;
        float expectedZ;
    };
    // A pass takes 2 s, so 0.5 s is a quarter of it. FastBeyond360 then stands at -90, which reads
    // as 270, and LocalAxisAdd at 30 + 90 = 120. Fast from 350 to 30 covers 40 degrees through 0,
    // reaching 10 after half a pass.
    const Case cases[] = {
        {RotateMode::Fast, 0, {0, 0, -360}, 1, 0},  // the target is where it stands
        {RotateMode::FastBeyond360, 0, {0, 0, -360}, 0.5f, 270},
        {RotateMode::FastBeyond360, 0, {0, 0, -360}, 1, 180},
        {RotateMode::LocalAxisAdd, 30, {0, 0, 360}, 0.5f, 120},
        {RotateMode::LocalAxisAdd, 30, {0, 0, 360}, 2.5f, 120},  // a full turn per pass, forever
        {RotateMode::Fast, 350, {0, 0, 30}, 1, 10},              // the short way, through 0
        {RotateMode::Fast, 350, {0, 0, 30}, 1.5f, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " at " << c.at);
        GameObject* o = Make();
        o->GetTransform().SetLocalEulerAngles({0, 0, c.startZ});
        Tween t = Tweens::RotateLocal(o->GetTransform(), c.euler, 2, c.mode).SetEase(Ease::Linear).SetLoops(-1);
        Run(c.at);
        float z = AngleZ(o->GetTransform());
        // Comparing by the shortest difference lets 359.99 count as equal to 0.
        EXPECT_NEAR(Mathf::DeltaAngle(z, c.expectedZ), 0, 0.01f);
        t.Kill();
    }
}

TEST_F(TweenTest, SwingAddsAboutTheLocalAxesLegAfterLeg) {
    GameObject* o = Make();
    Transform& t = o->GetTransform();
    Sequence swing = Sequence::Create();
    swing.Append(Tweens::RotateLocal(t, {0, 0, 90}, 1, RotateMode::LocalAxisAdd))
        .Append(Tweens::RotateLocal(t, {0, 0, -90}, 1, RotateMode::LocalAxisAdd))
        .SetEase(Ease::Linear)
        .SetLoops(-1);
    Run(0.5f);
    // The linear ease belongs to the sequence; each leg still has OutQuad, so half a leg is 90 *
    // 0.75 = 67.5, and half of the way back leaves 90 - 67.5 = 22.5.
    EXPECT_NEAR(AngleZ(t), 67.5f, 0.01f);
    Run(1);
    EXPECT_NEAR(AngleZ(t), 22.5f, 0.01f);
    Run(1);
    EXPECT_NEAR(AngleZ(t), 67.5f, 0.01f);
}

TEST_F(TweenTest, PunchSwingsAndReturnsToRest) {
    for (float elasticity : {0.0f, 1.0f}) {
        SCOPED_TRACE(elasticity);
        GameObject* o = Make();
        Transform& t = o->GetTransform();
        // Both extremes begin at the rest scale, so they record only real swings to either side.
        float lo = 1, hi = 1;
        Tween p = Tweens::PunchScale(t, {1, 1, 1}, 1, 4, elasticity).OnUpdate([&] {
            lo = std::min(lo, t.LocalScale().x);
            hi = std::max(hi, t.LocalScale().x);
        });
        Run(0.5f);
        EXPECT_NE(t.LocalScale(), Vec3::One());
        Run(0.75f);
        EXPECT_FALSE(p.IsActive());
        EXPECT_EQ(t.LocalScale(), Vec3::One());
        EXPECT_GT(hi, 1.8f);
        // With elasticity 0 the scale swings out and back but does not pass below rest; with 1 it
        // also swings well to the other side.
        if (elasticity == 0) EXPECT_GE(lo, 1.0f - 1e-6f);
        else EXPECT_LT(lo, 0.5f);
    }
}

TEST_F(TweenTest, PathsPassThroughTheirWaypoints) {
    GameObject* o = Make();
    Transform& t = o->GetTransform();
    // Straight: 3 along x then 4 up y, 7 units in 7 s at an even speed.
    Tweens::Path(t, {{3, 0, 0}, {3, 4, 0}}, 7, PathType::Linear, PathMode::Sidescroller2D)
        .SetEase(Ease::Linear)
        .SetLookAhead(0.01f);
    Run(3);
    EXPECT_LT(Vec3::Distance(t.Position(), {3, 0, 0}), 1e-4f);
    // Five seconds in, the object is 2 units up the second leg, so its x axis has to point up.
    Run(2);
    EXPECT_LT(Vec3::Distance(t.Rotation() * Vec3::Right(), Vec3::Up()), 1e-3f);  // facing along the path
    Run(2);
    EXPECT_EQ(t.Position(), Vec3(3, 4, 0));

    // Curved, on a local position with a parent offset.
    GameObject* parent = Make("P");
    parent->GetTransform().SetLocalPosition({0, 10, 0});
    GameObject* c = Make("C");
    c->GetTransform().SetParent(&parent->GetTransform(), false);
    const std::vector<Vec3> waypoints{{2, 2, 0}, {4, 0, 0}, {6, 2, 0}};
    // Starts far above any real distance, so the first update replaces it.
    std::vector<float> nearest(waypoints.size(), 1e9f);
    Tweens::PathLocal(c->GetTransform(), waypoints, 4, PathType::CatmullRom, PathMode::Ignore, 10)
        .SetEase(Ease::Linear)
        .OnUpdate([&] {
            for (size_t i = 0; i < waypoints.size(); ++i)
                nearest[i] = std::min(nearest[i], Vec3::Distance(c->GetTransform().LocalPosition(), waypoints[i]));
        });
    // 250 frames of 1/60 s make about 4.17 s, enough to finish the 4 s path.
    hoptest::RunFrames(250, 1.0f / 60);
    // Frames fall at points along the curve and not exactly on the waypoints, so the nearest
    // approach is given some room.
    for (float d : nearest) EXPECT_LT(d, 0.03f);
    EXPECT_EQ(c->GetTransform().LocalPosition(), waypoints.back());
    EXPECT_EQ(c->GetTransform().Position(), Vec3(6, 12, 0));
}

TEST_F(TweenTest, KillWithoutCompletingSkipsOnCompleteKillWithCompletingJumpsToTheEnd) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete);
        float v = 0;
        int completed = 0, killed = 0;
        Tween t = Value(v, 1, 1).SetEase(Ease::Linear).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
        Run(0.5f);
        t.Kill(complete);
        // The second call finds the tween already ended and must not run the callbacks again.
        t.Kill(complete);
        Run(1);
        EXPECT_FALSE(t.IsActive());
        EXPECT_EQ(v, complete ? 1.0f : 0.5f);
        EXPECT_EQ(completed, complete ? 1 : 0);
        EXPECT_EQ(killed, 1);
    }
}

TEST_F(TweenTest, KillFromInsideItsOwnCallbacks) {
    float v = 0;
    int updates = 0, completes = 0;
    // Declared before the tween is built, because the callback captures the handle by reference
    // and reads it only when it runs, after the assignment.
    Tween self;
    self = Value(v, 1, 1)
               .OnUpdate([&] {
                   if (++updates == 3) self.Kill();
               })
               .OnComplete([&] { ++completes; });
    Run(1.5f);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(completes, 0);

    Tween finishing;
    // The first update kills with completion, which jumps v to 5 and runs OnComplete; the nested
    // Kill there must not complete it a second time.
    finishing = Value(v, 5, 1).OnUpdate([&] { finishing.Kill(true); }).OnComplete([&] {
        ++completes;
        finishing.Kill(true);
    });
    Run(0.25f);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(completes, 1);

    // A sequence killed by one of its own callbacks stops before what follows.
    float after = 0;
    Sequence s;
    s = Sequence::Create();
    // The callback and the following tween both sit at time 0, so the kill has to take effect
    // within the same step.
    s.AppendCallback([&] { s.Kill(); }).Append(Value(after, 1, 0.5f));
    Run(1);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, CallbacksMayStartAndKillOtherTweens) {
    float a = 0, b = 0, c = 0;
    Tween later = Value(b, 1, 1);
    Tween chained;
    // The chain starts in the step that ends the first tween: it kills one tween, makes one to
    // keep and makes 300 that die at once, so c can only be moved by the chained one.
    Value(a, 1, 0.25f).OnComplete([&] {
        later.Kill();
        chained = Value(c, 1, 0.25f).SetEase(Ease::Linear);
        for (int i = 0; i < 300; ++i) Value(c, 1, 10).Kill();  // grows the pool mid-step
    });
    Run(0.25f);
    EXPECT_FALSE(later.IsActive());
    const float bAtKill = b;
    EXPECT_EQ(c, 0);  // made during the step: first moves in the next frame
    Run(0.125f);
    // Two frames are half of the chained tween's 0.25 s.
    EXPECT_NEAR(c, 0.5f, 1e-5f);
    EXPECT_EQ(b, bAtKill);
    EXPECT_TRUE(chained.IsPlaying());
}

TEST_F(TweenTest, ZeroDurationCompletesOnceAndAnEndlessOneDoesNotHang) {
    float v = 0;
    int completes = 0;
    // Four frames pass below, yet a tween without length may complete only once.
    Value(v, 5, 0).OnComplete([&] { ++completes; });
    Run(0.25f);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(completes, 1);

    float w = 0;
    Tween endless = Value(w, 3, 0).SetLoops(-1).OnComplete([&] { ++completes; });
    int calls = 0;
    Sequence empty = Sequence::Create();
    empty.AppendCallback([&] { ++calls; }).SetLoops(-1, LoopType::Yoyo);
    Run(0.25f);  // four frames
    EXPECT_EQ(w, 3);
    EXPECT_TRUE(endless.IsActive());
    EXPECT_TRUE(empty.IsActive());
    // An endless sequence of zero length runs one pass per frame; trying to use up the frame time
    // in empty passes would loop forever.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(completes, 1);
    // Killing with completion runs OnComplete even for a tween that has no natural end.
    endless.Kill(true);
    EXPECT_EQ(completes, 2);
}

TEST_F(TweenTest, OwnerRemovalKillsTheTweenWithoutCompleting) {
    for (bool ownerIsComponent : {false, true}) {
        SCOPED_TRACE(ownerIsComponent);
        GameObject* owner = Make("Owner");
        Holder* holder = owner->AddComponent<Holder>();
        GameObject* o = Make();
        int callbacks = 0;
        // The moved object is not the owner, so only the link can end this tween. OnKill counts
        // into the same variable and must stay silent as well.
        Tween t = Tweens::MoveLocal(o->GetTransform(), {10, 0, 0}, 1).OnComplete([&] { ++callbacks; }).OnKill([&] {
            ++callbacks;
        });
        if (ownerIsComponent) t.SetLink(holder);
        else t.SetLink(owner);
        Run(0.25f);
        const Vec3 at = o->GetTransform().LocalPosition();
        if (ownerIsComponent) Destroy(holder);
        else Destroy(owner);
        Run(1);
        EXPECT_FALSE(t.IsActive());
        EXPECT_EQ(callbacks, 0);
        // The position was read before Destroy, so the tween may not take even one more step after
        // it.
        EXPECT_EQ(o->GetTransform().LocalPosition(), at);
    }
}

TEST_F(TweenTest, TweensOfARemovedObjectEndQuietly) {
    GameObject* gone = Make("Gone");
    GameObject* kept = Make("Kept");
    int callbacks = 0;
    Tween t = Tweens::Scale(gone->GetTransform(), 2, 1).OnComplete([&] { ++callbacks; });
    Sequence s = Sequence::Create();
    // One child moves the object about to be destroyed and the other a surviving one, so the
    // sequence must drop the first and still carry the second to its end.
    s.Append(Tweens::MoveLocal(gone->GetTransform(), {1, 0, 0}, 0.5f))
        .Join(Tweens::MoveLocal(kept->GetTransform(), {1, 0, 0}, 0.5f))
        .OnComplete([&] { ++callbacks; });
    Run(0.125f);
    Destroy(gone);
    Run(1);  // the removed object's memory is reclaimed meanwhile: nothing may touch it
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(kept->GetTransform().LocalPosition(), Vec3(1, 0, 0));
    EXPECT_EQ(callbacks, 1);  // the sequence finished with what it still had
}

TEST_F(TweenTest, HandlesStaySafeAfterTheirTweenIsGone) {
    // A handle that was never assigned accepts calls, reports itself inactive and has zero length.
    Tween none;
    none.Kill();
    EXPECT_FALSE(none.IsActive());
    EXPECT_EQ(none.Duration(), 0);

    float a = 0, b = 0;
    Tween old = Value(a, 1, 0.125f);
    Run(0.25f);
    EXPECT_FALSE(old.IsActive());
    Tween fresh = Value(b, 1, 1);  // may reuse the old slot
    // Calls through the old handle must do nothing; if they reached a reused slot, they would end
    // or alter the new tween.
    old.Kill();
    old.SetEase(Ease::InBack).SetLoops(5);
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_FALSE(old == fresh);
    EXPECT_EQ(fresh.Duration(), 1);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
    float v = 0;
    Tween t = Value(v, 1, 1).SetEase(Ease::Linear);
    Run(0.25f);
    t.Pause();
    // Time spent paused is not made up later: 0.25 s before and 0.25 s after leave the linear
    // tween at 0.5.
    Run(0.5f);
    EXPECT_NEAR(v, 0.25f, 1e-5f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    Run(0.25f);
    EXPECT_NEAR(v, 0.5f, 1e-5f);
    EXPECT_TRUE(t.IsPlaying());
}

TEST_F(TweenTest, RunsOnScaledTimeAndDiesWithTheScene) {
    float v = 0;
    Tween t = Value(v, 1, 1).SetEase(Ease::Linear);
    Time::SetTimeScale(0.5f);
    Run(1);
    // One second of frames at half speed moves the tween by 0.5 s.
    EXPECT_NEAR(v, 0.5f, 1e-5f);
    Time::SetTimeScale(1);
    Engine::ReloadScene();  // at the end of the next frame
    Run(kDt);
    EXPECT_FALSE(t.IsActive());
    // Read after the frame in which the reload happens, since the tween may still have moved in
    // that frame.
    const float atUnload = v;
    Run(0.25f);
    EXPECT_EQ(v, atUnload);
}

TEST_F(TweenTest, SequencesRefuseChangesOnceStarted) {
    // Has to exist before the refused calls so that it can catch their message.
    hoptest::LogCapture log;
    float v = 0, w = 0;
    Sequence s = Sequence::Create();
    Tween first = Value(v, 1, 0.5f);
    s.Append(first);
    // One frame is enough to start the sequence, and from then on it takes no more children.
    Run(kDt);
    s.Append(Value(w, 1, 0.5f));
    Sequence other = Sequence::Create();
    other.Append(first);  // already in a sequence
    EXPECT_TRUE(log.Contains("Append ignored"));
    // The length is still that of the first child, so the late Append added nothing.
    EXPECT_FLOAT_EQ(s.Duration(), 0.5f);
    EXPECT_TRUE(first.IsPlaying());  // nested tweens read their sequence's state
    first.Kill();                    // and are controlled through it
    // Kill on the nested handle did not stop the child: v still reaches 1, and the handle goes
    // inactive when the sequence ends.
    Run(0.5f);
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(first.IsActive());
}

}  // namespace
