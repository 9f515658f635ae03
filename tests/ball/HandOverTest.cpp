// The ball on real trampolines: control starts on the start trampoline and moves to the one the
// ball lands in, at the next physics step.
#include "BallScene.h"
#include "controls/ControlPin.h"
#include "platform/engine/Time.h"

using namespace Root::Scripts;
using Root::Scripts::Character::Player;
using Root::Scripts::Character::State;
using Root::Scripts::Control::TrampolineDefault;

namespace {

class HandOverTest : public balltest::BallScene {
protected:
    void Build() {
        start = SpawnTrampoline("StartTrampoline", {0, 0, 0});
        other = SpawnTrampoline("Trampoline", {0, 6, 0});
        goal = SpawnItem("Goal", {0, 12, 0});
        ASSERT_TRUE(start && other && goal);
        player = SpawnBall();
        ASSERT_NE(player, nullptr);
        Hub::LevelLoaded.Raise(1);
    }
    static bool Enabled(TrampolineDefault* t) { return t->GetControlPin()->Enable(); }

    TrampolineDefault* start = nullptr;
    TrampolineDefault* other = nullptr;
    hop::GameObject* goal = nullptr;
    Player* player = nullptr;
};

TEST_F(HandOverTest, BallRestsOnTheStartTrampolineWhichHoldsControl) {
    Build();
    hop::Vec3 marker = start->GetTransform().Find("StartMarker")->Position();
    EXPECT_EQ(player->GetTransform().Position(), (hop::Vec3{marker.x, marker.y + 0.5f, 0}));
    EXPECT_FALSE(Enabled(start)) << "handed over at the next physics step";
    hoptest::RunFrames(1, 0.02f);
    EXPECT_TRUE(Enabled(start));
    EXPECT_FALSE(Enabled(other));

    hoptest::RunFrames(300, 1.0f / 60);
    hop::Rigidbody* body = player->Body();
    EXPECT_LT(body->Velocity().Length(), 0.01f);
    EXPECT_NEAR(body->Position().x, marker.x, 0.05f);
    EXPECT_LT(body->Position().y, marker.y + 0.5f) << "it lies in the rope";
    EXPECT_GT(body->Position().y, start->GetTransform().Position().y - 0.5f);
    EXPECT_EQ(player->CurrentState(), State::Init);
    EXPECT_EQ(Count("LevelFailed"), 0);
    EXPECT_TRUE(Enabled(start));
    EXPECT_EQ(player->CurrentTrampoline(), start);
}

TEST_F(HandOverTest, LandingInAnotherTrampolineMovesControlAndReenteringChangesNothing) {
    Build();
    hop::Rigidbody* body = player->Body();
    body->SetUseGravity(false);
    hoptest::RunFrames(1, 0.02f);
    ASSERT_TRUE(Enabled(start));

    auto* pin = start->GetControlPin();
    pin->GetTransform().SetLocalPosition({0, -0.5f, 0});  // pulled
    body->SetPosition({0, 6.3f, 0});
    // One step reports the trigger entry, the next hands control over.
    hoptest::RunFrames(2, 0.02f);
    EXPECT_TRUE(Enabled(other));
    EXPECT_FALSE(Enabled(start));
    EXPECT_EQ(pin->GetTransform().LocalPosition(), Control::ControlPin::RestPosition());
    EXPECT_EQ(player->CurrentTrampoline(), other);

    // Out and back in (staying within the pin's reach): the current trampoline is touched again,
    // its pin keeps its place.
    auto* otherPin = other->GetControlPin();
    otherPin->GetTransform().SetLocalPosition({0, -0.5f, 0});
    body->SetPosition({0, 8.3f, 0});
    body->SetVelocity({0, 0, 0});
    hoptest::RunFrames(2, 0.02f);
    body->SetPosition({0, 6.3f, 0});
    body->SetVelocity({0, 0, 0});
    hoptest::RunFrames(2, 0.02f);
    EXPECT_TRUE(Enabled(other));
    EXPECT_EQ(otherPin->GetTransform().LocalPosition(), (hop::Vec3{0, -0.5f, 0}));

    // A restart gives control back to the start trampoline.
    Hub::Restart.Raise();
    hoptest::RunFrames(1, 0.02f);
    EXPECT_TRUE(Enabled(start));
    EXPECT_FALSE(Enabled(other));
}

}  // namespace
