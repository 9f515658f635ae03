/*
 * Checks how the camera's orthographic size follows from the screen size, and how a follower moves
 * the camera's height toward a ball. The fixture puts a ball and a following camera into an empty
 * scene. The tests then raise the static ChangeSpeed, which the followers wait for, and advance
 * frames of 0.02 s.
 */
#include <gtest/gtest.h>

#include "elements/CameraConfigurator.h"
#include "elements/FollowPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Template.h"
#include "support/TestSupport.h"

using namespace Root::Scripts::Elements;

namespace {

TEST(CameraConfiguratorTest, OrthographicSizeKeepsTheVisibleWidth) {
    struct Case {
        int w, h;
        float size;
    };
    // 1080 x 1920: h = 1137.78 -> 1138 -> 5.69; 1080 x 2160: exactly 1280 -> 6.4;
    // 640 x 1001: h = 1001 exactly; 1280 x 2005: h = 1002.5 -> 1002 (even); 1280 x 2007: 1003.5 -> 1004.
    for (Case c : {Case{1080, 1920, 5.69f}, Case{1080, 2160, 6.4f}, Case{640, 1001, 5.005f}, Case{1280, 2005, 5.01f},
                   Case{1280, 2007, 5.02f}}) {
        // The size is half the rounded pixel height over 100 pixels per unit: 1138 / 2 / 100 =
        // 5.69.
        EXPECT_FLOAT_EQ(CameraConfigurator::OrthoSizeFor(640, 100, c.w, c.h), c.size) << c.w << " x " << c.h;
    }
}

class FollowPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        hoptest::LoadEmptyScene(dir_);
        hop::Scene* s = hop::Engine::ActiveScene();
        ball_ = s->CreateObject("Ball");
        camera_ = s->CreateObject("Camera");
        camera_->GetTransform().SetPosition({0, 0, -10});
        follow_ = camera_->AddComponent<FollowPlayer>();
        follow_->SetFollow(&ball_->GetTransform());
        // The ball is off by 3 in x as well as 10 in y, so following the wrong axis would show.
        ball_->GetTransform().SetPosition({3, 10, 0});
    }
    void TearDown() override { hop::Engine::Reset(); }
    void Steps(int n) { hoptest::RunFrames(n, 0.02f); }
    hoptest::TempDir dir_;
    hop::GameObject* ball_ = nullptr;
    hop::GameObject* camera_ = nullptr;
    FollowPlayer* follow_ = nullptr;
};

TEST_F(FollowPlayerTest, FrozenUntilSpeedArrivesThenClosesTwoPercentPerStep) {
    Steps(5);
    EXPECT_EQ(camera_->GetTransform().Position(), hop::Vec3(0, 0, -10));
    FollowPlayer::ChangeSpeed.Raise(1.0f);
    Steps(1);
    hop::Vec3 p = camera_->GetTransform().Position();
    EXPECT_NEAR(p.y, 0.2f, 1e-5f) << "2 % of the 10 units to go";
    EXPECT_FLOAT_EQ(p.x, 0) << "only the height is followed";
    EXPECT_FLOAT_EQ(p.z, -10);
}

TEST_F(FollowPlayerTest, RateIsCappedAtOneStep) {
    FollowPlayer::ChangeSpeed.Raise(1.0f);
    hop::Destroy(follow_);
    dir_.Write("t/Cam.json", R"({"name": "Cam2", "position": [0, 0, -10],
        "components": [{"type": "FollowPlayer", "speed": 1000, "follow": "/Ball"}]})");
    hop::GameObject* cam2 = hop::Instantiate(hop::Resources::Load<hop::Template>("t/Cam"));
    ASSERT_TRUE(cam2);
    // Raised again because the first raise came before cam2 existed. Without the cap k would be 10
    // and the camera would overshoot to y = 100.
    FollowPlayer::ChangeSpeed.Raise(0.5f);
    Steps(1);
    EXPECT_FLOAT_EQ(cam2->GetTransform().Position().y, 10) << "k = 0.02 x 1000 x 0.5 is capped at 1";
}

}  // namespace
