/*
 * Drives a real ball through its states, falls, launches and restarts, and checks the events it
 * raises and what its body does. Level() sets the markers, spawns the ball and raises LevelLoaded;
 * a test then changes state, body or settings, runs frames and reads the outcome from the trace
 * and the body. Player::Instance and the Hub lists are static, so the last test also counts
 * subscribers. Settings that a test changes have to be set before the first frame, because the
 * live values take the defaults there.
 */
#include <cmath>

#include "BallScene.h"
#include "ball/Ball.h"
#include "ball/DestroyParts.h"
#include "ball/Player.h"
#include "core/PlayerProfile.h"
#include "elements/VisualEffect.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"

using namespace Root::Scripts;
using Root::Scripts::Character::Player;
using Root::Scripts::Character::State;

namespace {

class PlayerTest : public balltest::BallScene {
protected:
    // A level with the markers at those heights has just been built.
    Player* Level(float startY, float finishY) {
        // The order matters: the ball listens to LevelLoaded, so it has to exist when that is
        // raised, and it is placed by the start marker, so the markers come before both.
        Markers(startY, finishY);
        Player* p = SpawnBall();
        Hub::LevelLoaded.Raise(1);
        return p;
    }
    // Holds the ball still at height y (kinematic, so nothing moves it).
    static void HoldAt(Player* p, float y) {
        // The body stays kinematic after the call, so later calls only move it and gravity never
        // pulls it off the height under test.
        p->Body()->SetKinematic(true);
        p->Body()->SetPosition({0, y, 0});
    }
    static void Frames(int n) { hoptest::RunFrames(n, 0.02f); }
};

// One ball goes through all the cases in table order without a reset, so each case starts from the
// state the one before it left.
TEST_F(PlayerTest, StateActionsRaiseTheirEventsThenStateChangedByName) {
    struct Case {
        State state;
        std::vector<std::string> events;
        const char* log;
    };
    const Case cases[] = {
        {State::Undefined, {"Player.StateChanged"}, "Undefined state..."},
        {State::Start, {"LevelStarted", "Player.StateChanged"}, "Start"},
        {State::Failed, {"ShowLevelFailedScreen", "LevelFailed", "Player.StateChanged"}, "Failed"},
        {State::Continue, {"Player.StateChanged"}, "Continue"},
        {State::Complete, {"ShowLevelCompleteScreen", "LevelComplete", "Player.StateChanged"}, "Complete"},
    };
    Player* p = Level(0, 10);
    for (const Case& c : cases) {
        // Only the lines added after this point belong to the case. The lists are compared whole,
        // so an extra event or a changed order fails just as a missing one does.
        size_t before = Trace().size();
        hoptest::LogCapture log;
        p->SetState(c.state);
        auto lines = Trace();
        std::vector<std::string> got;
        for (size_t i = before; i < lines.size(); ++i) got.push_back(lines[i].event);
        EXPECT_EQ(got, c.events) << Character::StateName(c.state);
        EXPECT_EQ(lines.back().args, hop::Json::array({Character::StateName(c.state)}));
        EXPECT_EQ(p->CurrentState(), c.state);
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_EQ(log.Lines().back(), std::string("info: ") + c.log);
    }
}

// Progress is the ball's share of the way from start to finish: for 2 to 12 at height 7 it is 5 /
// 10 = 0.5, and for 12 to 2 at 7 it is -5 / -10, again 0.5. The fall bound lies 10 below the lower
// marker, 2 - 10 = -8, but at -10 when both markers have the same height.
TEST_F(PlayerTest, ProgressAndFallBoundFollowTheMarkers) {
    struct Case {
        float start, finish;
        float y;          // ball height
        float progress;   // expected
        float fallBound;  // the level fails below this
    };
    const Case cases[] = {
        {0, 0, 3, 0, -10},                           // equal heights: no progress, bound below world 0
        {5, 5, 9, 0, -10},                           // still below world 0, not below the markers
        {2, 12, 7, 0.5f, -8}, {2, 12, -1, 0, -8},    // limited to 0..1
        {2, 12, 20, 1, -8},   {12, 2, 7, 0.5f, -8},  // finish below start: bound below the finish
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " finish " << c.finish << " y " << c.y);
        // A fall ends the watch and only one ball can be the instance, so each case needs a fresh
        // scene, with its own settings object made before the ball.
        hoptest::LoadEmptyScene(dir);
        Scene().CreateObject("Settings")->AddComponent<GameSettings>()->Init();
        Player* p = Level(c.start, c.finish);
        HoldAt(p, c.y);
        EXPECT_FLOAT_EQ(p->Progress(), c.progress);
        // Compared with a count taken here, so failures raised by earlier cases do not matter.
        int failed = Count("LevelFailed");
        // Tried 0.01 to either side of the bound: with -8, the ball may stay at -7.99 for two
        // frames, while at -8.01 the level fails within one.
        HoldAt(p, c.fallBound + 0.01f);
        Frames(2);
        EXPECT_EQ(Count("LevelFailed"), failed);
        HoldAt(p, c.fallBound - 0.01f);
        Frames(1);
        EXPECT_EQ(Count("LevelFailed"), failed + 1);
        EXPECT_EQ(p->CurrentState(), State::Failed);
        Frames(3);
        EXPECT_EQ(Count("LevelFailed"), failed + 1) << "the watch ends with the fall";
    }
}

TEST_F(PlayerTest, ProgressChangesAreRaisedOncePerChange) {
    Player* p = Level(0, 10);
    HoldAt(p, 5);
    Frames(3);
    HoldAt(p, 7.5f);
    Frames(3);
    std::vector<float> raised;
    for (const auto& l : Trace())
        if (l.event == "LevelProgressChanged") raised.push_back(l.args[0].get<float>());
    // Init put the ball at 0.5 (progress 0.05) before it was held at 5 and 7.5.
    ASSERT_GE(raised.size(), 2u);
    // Reading from the end leaves out what was raised while the ball was being placed. Each height
    // is held for three frames, so a raise repeated every frame would put 0.75 here as well.
    EXPECT_FLOAT_EQ(raised[raised.size() - 2], 0.5f);
    EXPECT_FLOAT_EQ(raised.back(), 0.75f);
}

// The limit itself counts as moving: a step of 0.049 still gives drag 1, a step of 0.05 gives 0.
TEST_F(PlayerTest, SpinIsDampedOnlyWhileTheBallBarelyMoves) {
    struct Case {
        float step;  // movement between two physics steps
        float drag;
    };
    const Case cases[] = {{0, 1}, {0.049f, 1}, {0.05f, 0}, {0.3f, 0}};
    Player* p = Level(0, 10);
    hop::Rigidbody* body = p->Body();
    body->SetKinematic(true);
    for (const Case& c : cases) {
        // The first frame makes this place the previous position; the second then sees a movement
        // of exactly c.step. Without it the way back from the last case would be measured.
        body->SetPosition({0, 20, 0});
        Frames(1);
        body->SetPosition({c.step, 20, 0});
        Frames(1);
        EXPECT_EQ(body->AngularDrag(), c.drag) << "step " << c.step;
    }
}

TEST_F(PlayerTest, LaunchSetsVelocityPlaysTheEffectAboveThreeQuartersAndSpinsWithVerticalSpeed) {
    struct Case {
        hop::Vec2 dir;
        float power;
        bool effect;
        float spinSign;  // of the spin after one step: the torque is v.y x TorqueMultiplier about z
    };
    // The effect needs more than three quarters of the launch power. The first case sits exactly
    // on the limit and plays nothing; nextafter gives the next larger float, which does.
    const float threshold = settings->LaunchPower() * 0.75f;
    const Case cases[] = {
        {{1, 0}, threshold, false, 0},
        {{1, 0}, std::nextafter(threshold, 100.0f), true, 0},
        {{0, 1}, 10, false, 1},
        {{0.6f, -0.8f}, 30, true, -1},
    };
    Player* p = Level(0, 10);
    auto* effect = p->launchEffect.Get();
    ASSERT_NE(effect, nullptr);
    hop::Rigidbody* body = p->Body();
    // A horizontal launch has to keep a vertical speed of 0 for its spin to stay 0; gravity would
    // add some during the step.
    body->SetUseGravity(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << c.dir.x << "," << c.dir.y << " power " << c.power);
        // Spin, effect and velocity are cleared for each case, or what the last launch left would
        // be taken for the result of this one.
        body->SetPosition({0, 50, 0});
        body->SetAngularVelocity({});
        effect->Stop();
        p->ResetVelocity();
        p->AddForce(c.dir, c.power, hop::ForceMode::VelocityChange);
        // The velocity is there at once, before any frame: direction (0.6, -0.8) at power 30 gives
        // (18, -24), and the downward part then turns the spin negative.
        EXPECT_FLOAT_EQ(body->Velocity().x, c.dir.x * c.power);
        EXPECT_FLOAT_EQ(body->Velocity().y, c.dir.y * c.power);
        EXPECT_EQ(effect->Copy() != nullptr, c.effect);
        Frames(1);
        // The spin appears only after a step. Multiplied by the expected sign, it has to come out
        // positive for either direction.
        float spin = body->AngularVelocity().z;
        if (c.spinSign == 0) EXPECT_FLOAT_EQ(spin, 0);
        else EXPECT_GT(spin * c.spinSign, 0);
    }
}

TEST_F(PlayerTest, ResetVelocityStopsTheBallButKeepsItsSpin) {
    Player* p = Level(0, 10);
    hop::Rigidbody* body = p->Body();
    body->SetVelocity({3, 4, 0});
    body->SetAngularVelocity({0, 0, 2});
    p->ResetVelocity();
    EXPECT_FLOAT_EQ(body->Velocity().Length(), 0);
    EXPECT_FLOAT_EQ(body->AngularVelocity().z, 2);
}

// Follows one hit from the break through the delayed failure to the restart, which has to undo all
// of it: ball shown, body and collider back on, new pieces hidden, and the old watch not running
// beside a new one.
TEST_F(PlayerTest, SawHitBreaksTheBallFailsAfterTheDelayAndARestartLeavesOneWatch) {
    settings->defaults.FailedLevelDelay = 0.5f;  // live values take the defaults on the first frame
    Player* p = Level(0, 10);
    // This frame brings the changed delay into the live values before the hit. 0.125 is exact in a
    // float, so four such frames add up to 0.5 without rounding.
    hop::Engine::Frame(0.125f);
    auto* firstPieces = p->CurrentDestroyParts();
    ASSERT_NE(firstPieces, nullptr);
    hop::Rigidbody* body = p->Body();
    auto* ball = p->GetGameObject()->GetComponentInChildren<Character::Ball>(true);
    // Moved away from the start, so that the check on x below proves the pieces appear where the
    // ball was hit.
    body->SetPosition({1, 3, 0});

    p->SetState(State::Destroy);
    EXPECT_FALSE(ball->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FALSE(p->GetGameObject()->GetComponent<hop::Collider>()->Enabled());
    EXPECT_TRUE(firstPieces->root->ActiveSelf());
    EXPECT_EQ(firstPieces->GetTransform().Position().x, 1);
    ASSERT_FALSE(firstPieces->Rigidbodies().empty());
    for (const auto& piece : firstPieces->Rigidbodies()) {
        hop::Vec3 v = piece->Velocity();
        EXPECT_TRUE(v.x >= 0 && v.x <= 15 && v.y >= 0 && v.y <= 15) << v.x << ", " << v.y;
    }

    // The count-down takes the hit's frame too: 0.5 s in frames of 0.125 s ends 4 frames later.
    for (int i = 0; i < 3; ++i) {
        hop::Engine::Frame(0.125f);
        EXPECT_EQ(Count("LevelFailed"), 0) << "frame " << i + 1;
    }
    hop::Engine::Frame(0.125f);
    EXPECT_EQ(Count("LevelFailed"), 1);
    EXPECT_EQ(p->CurrentState(), State::Failed);

    // Gives the restart something to clear: the coins collected at this level have to go back to
    // 0.
    PlayerProfile::AddCoin(4);
    Hub::Restart.Raise();
    EXPECT_EQ(PlayerProfile::CoinCollectedAtLevel(), 0);
    EXPECT_EQ(p->CurrentState(), State::Init);
    EXPECT_TRUE(ball->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_TRUE(p->GetGameObject()->GetComponent<hop::Collider>()->Enabled());
    // The old pieces are gone by now, so the pointer may only be handed to IsAlive and not
    // followed.
    EXPECT_FALSE(hop::IsAlive(firstPieces)) << "the old pieces are replaced";
    ASSERT_NE(p->CurrentDestroyParts(), nullptr);
    EXPECT_FALSE(p->CurrentDestroyParts()->root->ActiveSelf());

    // One watch: the camera's follow rate comes once per frame.
    int raises = 0;
    // Captures nothing, so it converts to a plain function pointer; the counter travels as the
    // context argument. Unsubscribing takes the same pair, and has to happen before raises goes
    // out of scope.
    auto count = [](void* n, float) { ++*static_cast<int*>(n); };
    FollowPlayerEvents::ChangeSpeed.Subscribe(count, &raises);
    Frames(10);
    FollowPlayerEvents::ChangeSpeed.Unsubscribe(count, &raises);
    // A watch left over from before the restart would raise as well and make this 20.
    EXPECT_EQ(raises, 10);
}

// After the finish a fall no longer counts as a loss: the body and collider are switched off, but
// the state stays Finish and the wait for completion runs on.
TEST_F(PlayerTest, FallAfterFinishFailsNothingButStopsTheBall) {
    settings->defaults.CompleteLevelDelay = 0.5f;
    Player* p = Level(0, 10);
    hop::Engine::Frame(0.125f);
    p->SetState(State::Finish);
    EXPECT_EQ(Count("PerfectWords.TryToShow"), 1);
    // With markers at 0 and 10 the bound is -10, so this is below it.
    p->Body()->SetPosition({0, -10.5f, 0});
    hop::Engine::Frame(0.125f);
    EXPECT_EQ(Count("ShowLevelFailedScreen"), 0);
    EXPECT_EQ(Count("LevelFailed"), 0);
    EXPECT_TRUE(p->Body()->IsKinematic());
    EXPECT_FALSE(p->GetGameObject()->GetComponent<hop::Collider>()->Enabled());
    EXPECT_EQ(p->CurrentState(), State::Finish);
    // The finish wait still completes the level after its delay (the fall frame was its first).
    for (int i = 0; i < 2; ++i) hop::Engine::Frame(0.125f);
    EXPECT_EQ(Count("LevelComplete"), 0);
    hop::Engine::Frame(0.125f);
    EXPECT_EQ(Count("ShowLevelCompleteScreen"), 1);
    EXPECT_EQ(Count("LevelComplete"), 1);
    EXPECT_EQ(p->CurrentState(), State::Complete);
}

// Both ways to fail are armed here, the wait after a hit and a ball far below the bound.
// LevelComplete is raised directly and not through SetState, so the state has to stay Destroy for
// the 150 frames, 3 s of game time.
TEST_F(PlayerTest, LevelCompleteStopsTheWaitsButKeepsTheState) {
    Player* p = Level(0, 10);
    p->SetState(State::Destroy);
    Hub::LevelComplete.Raise();
    HoldAt(p, -50);
    Frames(150);
    EXPECT_EQ(Count("LevelFailed"), 0) << "neither the destroy wait nor the watch runs on";
    EXPECT_EQ(p->CurrentState(), State::Destroy);
}

TEST_F(PlayerTest, SecondBallDoesNotReplaceTheFirst) {
    Player* first = Level(0, 10);
    ASSERT_EQ(Player::Instance(), first);
    // Taken while the first ball is subscribed, so the same number afterwards shows that the
    // second left no subscription behind.
    size_t subscribers = Hub::LevelLoaded.Count();
    Player* second = SpawnBall();
    EXPECT_FALSE(hop::IsAlive(second));
    EXPECT_EQ(Player::Instance(), first);
    EXPECT_EQ(Hub::LevelLoaded.Count(), subscribers);
    EXPECT_EQ(Hub::Restart.Count(), 1u);

    // Takes effect without a frame in between: the instance is cleared and exactly one LevelLoaded
    // subscriber goes, leaving the others in place.
    hop::Destroy(first->GetGameObject());
    EXPECT_EQ(Player::Instance(), nullptr);
    EXPECT_EQ(Hub::LevelLoaded.Count(), subscribers - 1);
    EXPECT_EQ(Hub::Restart.Count(), 0u);
}

}  // namespace
