#include <gtest/gtest.h>

#include "elements/VisualEffect.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "support/TestSupport.h"

using Root::Scripts::Elements::VisualEffect;
using Root::Scripts::Elements::VisualEffectData;

namespace {

class VisualEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A burst that is over after 0.1 s, one that never ends, and a template with no particles.
        dir.Write("fx/Burst.json", R"({"name": "Burst", "position": [0, 0.2, 0], "components": [],
            "children": [{"name": "Sparks", "components": [{"type": "ParticleSystem", "duration": 0.1,
                "lifetime": [0.1, 0.1], "rateOverTime": 0, "bursts": [{"time": 0, "count": 5}]}]}]})");
        dir.Write("fx/BurstData.json", R"({"data": "fx/Burst", "position": [0, 0.5]})");
        dir.Write("fx/Loop.json", R"({"name": "Loop", "components": [{"type": "ParticleSystem", "looping": true}]})");
        dir.Write("fx/LoopData.json", R"({"data": "fx/Loop"})");
        dir.Write("fx/Empty.json", R"({"name": "Empty"})");
        dir.Write("fx/EmptyData.json", R"({"data": "fx/Empty"})");
        hoptest::LoadEmptyScene(dir);
        owner = hop::Engine::ActiveScene()->CreateObject("Owner");
        owner->transform().SetPosition({1, 2, 0});
        effect = owner->AddComponent<VisualEffect>();
    }
    void TearDown() override { hop::Engine::Reset(); }
    void Use(const char* data) {
        effect->visualEffectData = hop::Resources::Load<VisualEffectData>(data);
        ASSERT_TRUE(effect->visualEffectData);
    }
    static void Frame() { hoptest::RunFrames(1, 0.02f); }

    hoptest::TempDir dir;
    hop::GameObject* owner = nullptr;
    VisualEffect* effect = nullptr;
};

TEST_F(VisualEffectTest, AttachedCopyFollowsItsObjectAndGoesAFrameAfterItsParticles) {
    Use("fx/BurstData");
    effect->Play();
    hop::Ref<hop::GameObject> copy = effect->Copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().Parent(), &owner->transform());
    EXPECT_EQ(copy->transform().LocalPosition(), (hop::Vec3{0, 0.2f, 0})) << "the template's own placement";
    owner->transform().SetPosition({-3, 0, 0});
    EXPECT_EQ(copy->transform().Position(), (hop::Vec3{-3, 0.2f, 0}));

    auto* sparks = copy->GetComponentInChildren<hop::ParticleSystem>();
    int frames = 0;
    while (sparks->IsPlaying() && frames < 100) {
        Frame();
        ++frames;
        ASSERT_TRUE(bool(copy)) << "removed while playing, frame " << frames;
    }
    ASSERT_LT(frames, 100);
    // The scan of this frame found nothing playing; the copy goes at the next one.
    EXPECT_TRUE(bool(copy));
    Frame();
    EXPECT_FALSE(bool(copy));
    EXPECT_EQ(effect->Copy(), nullptr);
}

TEST_F(VisualEffectTest, PlayAtAPositionAddsTheOffsetAndStaysWhereItStarted) {
    Use("fx/BurstData");
    effect->Play({4, 5, -1});
    hop::Ref<hop::GameObject> copy = effect->Copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().Parent(), nullptr);
    EXPECT_EQ(copy->transform().Position(), (hop::Vec3{4, 5.5f, -1}));
    owner->transform().SetPosition({0, 0, 0});
    EXPECT_EQ(copy->transform().Position(), (hop::Vec3{4, 5.5f, -1}));
    // A free-standing copy outlives its owner.
    hop::Destroy(owner);
    Frame();
    EXPECT_TRUE(bool(copy));
}

TEST_F(VisualEffectTest, PlayingAgainReplacesTheCopy) {
    Use("fx/LoopData");
    effect->Play();
    hop::Ref<hop::GameObject> first = effect->Copy();
    effect->Play({0, 0, 0});
    hop::Ref<hop::GameObject> second = effect->Copy();
    EXPECT_FALSE(bool(first));
    ASSERT_TRUE(bool(second));
    std::vector<hop::GameObject*> roots;
    hop::Engine::ActiveScene()->Roots(roots);
    EXPECT_EQ(roots.size(), 2u) << "the owner and one copy";
}

TEST_F(VisualEffectTest, EndlessEffectsStayUntilStopped) {
    for (const char* data : {"fx/LoopData", "fx/EmptyData"}) {
        SCOPED_TRACE(data);
        Use(data);
        effect->Play();
        hop::Ref<hop::GameObject> copy = effect->Copy();
        hoptest::RunFrames(300, 0.02f);
        EXPECT_TRUE(bool(copy));
        effect->Stop();
        EXPECT_FALSE(bool(copy));
        EXPECT_EQ(effect->Copy(), nullptr);
        effect->Stop();  // nothing playing: nothing happens
        Frame();
        EXPECT_EQ(effect->Copy(), nullptr);
    }
}

}  // namespace
