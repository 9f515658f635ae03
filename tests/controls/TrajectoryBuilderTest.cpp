#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "controls/TrajectoryBuilder.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tweens.h"
#include "support/TestSupport.h"

using namespace Root::Scripts::Control;

namespace {

class TrajectoryBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.Write("t/Dot.json", R"({"name": "Dot", "components": [{"type": "SpriteRenderer", "size": [0.2, 0.2]}]})");
        dir_.Write("t/Builder.json", R"({"name": "Trajectory",
            "components": [{"type": "TrajectoryBuilder", "trajectoryPointPrefab": "t/Dot"}]})");
        hoptest::LoadEmptyScene(dir_);
        hop::Physics::SetGravity({0, -20, 0});
        hop::Instantiate(hop::Resources::Load<hop::Template>("t/Builder"));
        hoptest::RunFrames(1);  // first frame: the pool is made
        b_ = TrajectoryBuilder::Instance();
    }
    void TearDown() override { hop::Engine::Reset(); }
    float Alpha(size_t i) const { return b_->Points()[i]->GetComponent<hop::SpriteRenderer>()->Opacity(); }
    void Settle() { hoptest::RunFrames(20); }  // fades take 0.25 s
    hoptest::TempDir dir_;
    TrajectoryBuilder* b_ = nullptr;
};

TEST_F(TrajectoryBuilderTest, PoolIsMadeOnceUnderACopyOfTheBuilderThatIsNotASecondBuilder) {
    ASSERT_TRUE(b_);
    ASSERT_EQ(b_->Points().size(), 30u);
    hop::GameObject* holder = b_->Points()[0]->GetTransform().Parent()->GetGameObject();
    EXPECT_EQ(holder->Name(), "TrajectoryParent");
    EXPECT_EQ(holder->GetComponent<TrajectoryBuilder>(), nullptr);
    EXPECT_EQ(TrajectoryBuilder::Instance(), b_);
}

TEST_F(TrajectoryBuilderTest, DotCountFollowsSpeedAndExtraDotsFadeOut) {
    struct Case {
        hop::Vec3 speed;
        int32_t dots;
    };
    for (Case c : {Case{{0, 26, 0}, 15}, Case{{0, 7.9f, 0}, 7}, Case{{0, 0, 0}, 0}, Case{{3, 4, 0}, 5}}) {
        EXPECT_EQ(b_->CountFor(c.speed), c.dots);
    }
    b_->Build({0, 0, 0}, {0, 26, 0});
    Settle();
    EXPECT_EQ(b_->ShownCount(), 15);
    EXPECT_FLOAT_EQ(Alpha(14), 1);
    EXPECT_FLOAT_EQ(Alpha(15), 0);
    // Dot i sits on the ballistic path at t = 0.1 i.
    hop::Vec3 p = b_->Points()[5]->GetTransform().Position();
    EXPECT_NEAR(p.y, 26 * 0.5f - 0.5f * 20 * 0.25f, 1e-4f);
    b_->Build({0, 0, 0}, {0, 10.5f, 0});
    Settle();
    EXPECT_EQ(b_->ShownCount(), 10);
    for (size_t i = 10; i < 15; ++i) EXPECT_FLOAT_EQ(Alpha(i), 0) << i;
    EXPECT_FLOAT_EQ(Alpha(9), 1);
}

TEST_F(TrajectoryBuilderTest, ShotDownShowsOnlyTheOriginAndHideThenBuildShowsAgain) {
    b_->Build({1, 2, 0}, {0, -12, 0});
    Settle();
    EXPECT_FLOAT_EQ(Alpha(0), 1) << "dot 0 is at the ball, not below it";
    for (size_t i = 1; i < 12; ++i) EXPECT_FLOAT_EQ(Alpha(i), 0) << i;
    b_->Hide();
    Settle();
    EXPECT_FLOAT_EQ(Alpha(0), 0);
    EXPECT_EQ(b_->ShownCount(), 0);
    b_->Build({1, 2, 0}, {0, 3, 0});
    Settle();
    EXPECT_FLOAT_EQ(Alpha(0), 1);
    EXPECT_FLOAT_EQ(Alpha(2), 1);
}

// Every dot's opacity, in every frame, is bit for bit what a tween of its opacity made at each ask
// would give (Tweens::Fade over 0.25 s, none ended early): shown here against a reference sprite per
// dot given such a tween at each ask, through builds and hides in one step, frames of other lengths,
// and asks made from a tween's callback while the tweens are stepped.
TEST_F(TrajectoryBuilderTest, DotsFadeBitForBitAsTweensOfTheirOpacity) {
    Settle();  // the pool's first fades are over
    const size_t n = b_->Points().size();
    std::vector<hop::SpriteRenderer*> ref;
    for (size_t i = 0; i < n; ++i) {
        ref.push_back(hop::Engine::ActiveScene()->CreateObject("Ref")->AddComponent<hop::SpriteRenderer>());
        ref.back()->SetOpacity(Alpha(i));
    }
    auto fade = [&](size_t i, float to) {
        hop::SpriteRenderer* r = ref[i];
        hop::Tweens::Fade([r] { return r->Opacity(); }, [r](float a) { r->SetOpacity(a); }, to, 0.25f);
    };
    int shown = 0;
    auto build = [&](float speed) {
        b_->Build({0, 0, 0}, {0, speed, 0});
        const int dots = b_->ShownCount();
        for (int i = dots; i < shown; ++i) fade(static_cast<size_t>(i), 0);
        for (int i = 0; i < dots; ++i) fade(static_cast<size_t>(i), 1);
        shown = dots;
    };
    auto hide = [&] {
        b_->Hide();
        for (size_t i = 0; i < n; ++i) fade(i, 0);
        shown = 0;
    };
    auto same = [&](int frame) {
        for (size_t i = 0; i < n; ++i) {
            const float a = Alpha(i), r = ref[i]->Opacity();
            ASSERT_EQ(std::memcmp(&a, &r, sizeof a), 0)
                << "frame " << frame << ", dot " << i << ": " << a << " / " << r;
        }
    };
    const float dts[] = {1.0f / 60, 1.0f / 30, 0.013f, 1.0f / 60, 0.05f};
    int frame = 0;
    auto run = [&](int frames) {
        for (int k = 0; k < frames; ++k, ++frame) {
            hoptest::RunFrames(1, dts[frame % 5]);
            same(frame);
        }
    };
    build(12);
    run(3);
    for (int step = 0; step < 12; ++step) {  // a pull: every step builds and hides
        build(6 + static_cast<float>(step));
        hide();
        run(1);
    }
    build(9);
    run(2);
    // Asks from a tween's end, made while the tweens are stepped.
    hop::Tweens::To<float>([] { return 0.0f; }, [](float) {}, 1, 0.02f).OnComplete([&] {
        build(14);
        hide();
    });
    run(30);
    build(8);
    run(1);
    hide();
    run(30);
}

}  // namespace
