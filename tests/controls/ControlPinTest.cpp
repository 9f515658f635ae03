// The control pin on the real trampoline and ball templates: pull, preview speed, release, launch,
// the drag guards, the press that waits for a slow ball and the input lock.
#include "../ball/BallScene.h"
#include "controls/ControlPin.h"
#include "platform/engine/Time.h"

using namespace Root::Scripts;
using Root::Scripts::Character::Player;
using Root::Scripts::Character::State;
using Root::Scripts::Control::ControlPin;
using Root::Scripts::Control::TrampolineDefault;

namespace {

// Each test begins with the ball settled in the rope of the start trampoline, the level started
// and that trampoline's pin enabled. Pointer events are raised straight on the ControlPanelEvents
// lists, without a panel, and most take effect at the next physics step, so Steps() follows them.
class ControlPinTest : public balltest::BallScene {
protected:
    void SetUp() override {
        BallScene::SetUp();
        start = SpawnTrampoline("StartTrampoline", {0, 0, 0});
        ASSERT_TRUE(start);
        player = SpawnBall();
        ASSERT_TRUE(player);
        Hub::LevelLoaded.Raise(1);
        // 200 steps of 0.02 s are 4 s. A press waits while the ball is fast, so without this
        // PullDown() would find no drag after its single step.
        Steps(200);  // settle in the rope
        player->SetState(State::Start);
        pin = start->GetControlPin();
        ASSERT_TRUE(pin && pin->Enable());
    }
    static void Steps(int n) { hoptest::RunFrames(n, 0.02f); }
    // Press, then drags straight down of `pixels` each step until the pin stops going lower.
    void PullDown(float pixels = 40) {
        ControlPanelEvents::PointerDown.Raise();
        Steps(1);
        ASSERT_TRUE(ControlPin::IsDrag());
        // 40 drags of 40 px are far more than the pull needs; the surplus shows that the pin stays
        // at its floor.
        for (int i = 0; i < 40; ++i) {
            ControlPanelEvents::Drag.Raise({0, -pixels});
            Steps(1);
        }
    }
    float PinLocalY() const { return pin->GetTransform().LocalPosition().y; }

    TrampolineDefault* start = nullptr;
    Player* player = nullptr;
    ControlPin* pin = nullptr;
};

// While the pin is held, Velocity() previews the launch; after the release the ball has to leave
// with that same speed. The drag ends at once, the launch follows in the next step.
TEST_F(ControlPinTest, FullPullStraightDownLaunchesAtLaunchPowerAndCountsOne) {
    const float power = settings->LaunchPower();
    PullDown();
    EXPECT_NEAR(pin->Velocity().x, 0, 1e-4f);
    EXPECT_NEAR(pin->Velocity().y, power, 1e-4f);
    EXPECT_LE(pin->GetTransform().Position().y,
              start->Rope()->GetTransform().Position().y - settings->DragDownLimit() + 1e-4f)
        << "stopped at the floor";
    ControlPanelEvents::PointerUp.Raise();
    EXPECT_FALSE(ControlPin::IsDrag()) << "the release ends the pull at once";
    Steps(1);
    EXPECT_EQ(ControlPin::LaunchAmount(), 1);
    EXPECT_EQ(Count("ControlPin.Launch"), 1);
    // Allows for up to 30 units of gravity acting over one step of 0.02 s.
    EXPECT_NEAR(player->Body()->Velocity().y, power, 0.6f) << "one step of gravity after the velocity change";
    EXPECT_FALSE(pin->IsBlock()) << "a launch of 25 or more leaves input unlocked";
    Steps(5);
    EXPECT_NEAR(PinLocalY(), ControlPin::RestPosition().y, 1e-4f) << "the pin snaps back after 0.05 s";
}

// A drag over the limit is dropped whole, not shortened to it, so the pin stays where the last
// accepted drag left it.
TEST_F(ControlPinTest, DragOfExactlyTheRoughnessMovesOneLongerDoesNot) {
    ControlPanelEvents::PointerDown.Raise();
    Steps(1);
    const float r = settings->DragRoughness();
    ControlPanelEvents::Drag.Raise({0, -r});
    EXPECT_TRUE(pin->IsMoving());
    Steps(1);
    const float moved = PinLocalY();
    EXPECT_LT(moved, ControlPin::RestPosition().y);
    ControlPanelEvents::Drag.Raise({0, -(r + 0.01f)});
    EXPECT_FALSE(pin->IsMoving()) << "a jump of the pointer, not a drag";
    Steps(1);
    EXPECT_FLOAT_EQ(PinLocalY(), moved);
}

TEST_F(ControlPinTest, PressWaitsForASlowBallAndPressWithReleaseInOneStepDoesNotLaunch) {
    player->Body()->SetVelocity({4, 0, 0});
    ControlPanelEvents::PointerDown.Raise();
    Steps(1);
    EXPECT_TRUE(pin->PressWaiting()) << "the ball moves faster than 2.5";
    EXPECT_FALSE(ControlPin::IsDrag());
    ControlPanelEvents::PointerUp.Raise();
    // The release waits along with the press. Handled together, they leave the pin no time to go
    // below its rest place, so there is nothing to launch.
    Steps(200);  // the ball settles again; both requests are handled in the same step
    EXPECT_FALSE(pin->PressWaiting());
    EXPECT_FALSE(pin->ReleaseWaiting());
    EXPECT_EQ(ControlPin::LaunchAmount(), 0);
    EXPECT_EQ(Count("ControlPin.Launch"), 0);
}

TEST_F(ControlPinTest, ReleaseAtRestDoesNotLaunchAndLevelLoadResetsEverything) {
    ControlPanelEvents::PointerDown.Raise();
    Steps(1);
    ControlPanelEvents::PointerUp.Raise();
    Steps(1);
    EXPECT_EQ(ControlPin::LaunchAmount(), 0) << "the pin is at rest, not below it";
    // A real pull after the empty one shows that a release without a launch does not stop the next
    // one from working.
    PullDown();
    ControlPanelEvents::PointerUp.Raise();
    Steps(1);
    EXPECT_EQ(ControlPin::LaunchAmount(), 1);
    Hub::LevelLoaded.Raise(1);
    EXPECT_EQ(ControlPin::LaunchAmount(), 0);
    EXPECT_FALSE(pin->IsBlock());
}

// The lock is 1.25 s up to speed 5 and falls evenly to 0 at 25: at 15, halfway between, it is half
// of 1.25, or 0.625. Both ends are clamped, so 0 gives no longer lock and 26 no negative one.
TEST(ControlPinBlockTest, LockTimeFallsWithLaunchSpeed) {
    struct Case {
        float speed, seconds;
    };
    for (Case c : {Case{0, 1.25f}, Case{5, 1.25f}, Case{15, 0.625f}, Case{25, 0}, Case{26, 0}})
        EXPECT_FLOAT_EQ(ControlPin::BlockDuration(c.speed), c.seconds) << c.speed;
}

}  // namespace
