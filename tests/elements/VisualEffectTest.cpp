#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "elements/VisualEffect.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Template.h"
#include "support/TestSupport.h"

using Root::Scripts::Elements::VisualEffect;
using Root::Scripts::Elements::VisualEffectData;

namespace {

// A copy taking part in the scene (a removed one is parked, inactive, for the next play).
bool Shown(const hop::Ref<hop::GameObject>& copy) { return copy && copy->ActiveInHierarchy(); }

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
        dir.Write("fx/Spark.json", R"({"name": "Spark", "components": [{"type": "ParticleSystem",
            "simulationSpace": 1, "duration": 0.3, "lifetime": [0.3, 0.3], "rateOverTime": 0, "startSpeed": [3, 3],
            "bursts": [{"time": 0, "count": 6}]}]})");
        dir.Write("fx/SparkData.json", R"({"data": "fx/Spark"})");
        dir.Write("fx/Empty.json", R"({"name": "Empty"})");
        dir.Write("fx/EmptyData.json", R"({"data": "fx/Empty"})");
        hoptest::LoadEmptyScene(dir);
        owner = hop::Engine::ActiveScene()->CreateObject("Owner");
        owner->GetTransform().SetPosition({1, 2, 0});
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
    EXPECT_EQ(copy->GetTransform().Parent(), &owner->GetTransform());
    EXPECT_EQ(copy->GetTransform().LocalPosition(), (hop::Vec3{0, 0.2f, 0})) << "the template's own placement";
    owner->GetTransform().SetPosition({-3, 0, 0});
    EXPECT_EQ(copy->GetTransform().Position(), (hop::Vec3{-3, 0.2f, 0}));

    auto* sparks = copy->GetComponentInChildren<hop::ParticleSystem>();
    int frames = 0;
    while (sparks->IsPlaying() && frames < 100) {
        Frame();
        ++frames;
        ASSERT_TRUE(Shown(copy)) << "removed while playing, frame " << frames;
    }
    ASSERT_LT(frames, 100);
    // The scan of this frame found nothing playing; the copy goes at the next one.
    EXPECT_TRUE(Shown(copy));
    Frame();
    EXPECT_FALSE(Shown(copy));
    EXPECT_EQ(effect->Copy(), nullptr);

    // Played again: the parked copy comes back, placed and started over.
    owner->GetTransform().SetPosition({2, 0, 0});
    effect->Play();
    EXPECT_EQ(effect->Copy(), copy.Get()) << "replayed, not built again";
    EXPECT_TRUE(Shown(copy));
    EXPECT_EQ(copy->GetTransform().Parent(), &owner->GetTransform());
    EXPECT_EQ(copy->GetTransform().Position(), (hop::Vec3{2, 0.2f, 0}));
    EXPECT_TRUE(sparks->IsPlaying());
    EXPECT_EQ(sparks->ParticleCount(), 5) << "its start burst again";
}

TEST_F(VisualEffectTest, PlayAtAPositionAddsTheOffsetAndStaysWhereItStarted) {
    Use("fx/BurstData");
    effect->Play({4, 5, -1});
    hop::Ref<hop::GameObject> copy = effect->Copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTransform().Parent(), nullptr);
    EXPECT_EQ(copy->GetTransform().Position(), (hop::Vec3{4, 5.5f, -1}));
    owner->GetTransform().SetPosition({0, 0, 0});
    EXPECT_EQ(copy->GetTransform().Position(), (hop::Vec3{4, 5.5f, -1}));
    // A free-standing copy outlives its owner.
    hop::Destroy(owner);
    Frame();
    EXPECT_TRUE(bool(copy));
}

// Hit elements play their effect in a physics step, before the frame's own hooks; new particle
// systems first run in the next frame, so without priming the sparks would show a frame late.
class PlayInStep : public hop::Component {
public:
    HOP_COMPONENT(PlayInStep)
    VisualEffect* effect = nullptr;
    bool done = false;
    void OnPhysicsStep() override {
        if (!done) effect->Play({4, 5, 0});
        done = true;
    }
};
HOP_REGISTER_COMPONENT(PlayInStep);

TEST_F(VisualEffectTest, EffectPlayedInAPhysicsStepShowsItsStartBurstThatFrameWhereItWasAsked) {
    Use("fx/SparkData");
    owner->AddComponent<PlayInStep>()->effect = effect;
    Frame();
    ASSERT_NE(effect->Copy(), nullptr);
    auto* sparks = effect->Copy()->GetComponent<hop::ParticleSystem>();
    ASSERT_EQ(sparks->ParticleCount(), 6);
    for (const hop::Particle& p : sparks->Particles()) {
        EXPECT_EQ(p.age, 0.0f);
        EXPECT_LT((p.position - hop::Vec3{4, 5, 0}).Length(), 1e-5f);
    }
    Frame();
    EXPECT_EQ(sparks->ParticleCount(), 6) << "the burst is not emitted twice";
    EXPECT_NEAR(sparks->Particles()[0].age, 0.02f, 1e-6f);
}

TEST_F(VisualEffectTest, PlayingAgainReplacesTheCopy) {
    Use("fx/LoopData");
    effect->Play();
    hop::Ref<hop::GameObject> first = effect->Copy();
    effect->Play({0, 0, 0});
    hop::Ref<hop::GameObject> second = effect->Copy();
    EXPECT_TRUE(first.Get() == second.Get() || !Shown(first)) << "the first copy is parked or replayed";
    ASSERT_TRUE(Shown(second));
    EXPECT_EQ(second->GetTransform().Parent(), nullptr) << "free-standing now";
    std::vector<hop::GameObject*> roots;
    hop::Engine::ActiveScene()->Roots(roots);
    int shown = 0;
    for (hop::GameObject* r : roots) shown += r->ActiveInHierarchy();
    EXPECT_EQ(shown, 2) << "the owner and one copy";
}

TEST_F(VisualEffectTest, EndlessEffectsStayUntilStopped) {
    for (const char* data : {"fx/LoopData", "fx/EmptyData"}) {
        SCOPED_TRACE(data);
        Use(data);
        effect->Play();
        hop::Ref<hop::GameObject> copy = effect->Copy();
        hoptest::RunFrames(300, 0.02f);
        EXPECT_TRUE(Shown(copy));
        effect->Stop();
        EXPECT_FALSE(Shown(copy));
        EXPECT_EQ(effect->Copy(), nullptr);
        effect->Stop();  // nothing playing: nothing happens
        Frame();
        EXPECT_EQ(effect->Copy(), nullptr);
    }
}

// A level's teardown releases the assets nobody holds; the next level loads its effects again. The
// pool must go on handing out the copies it has rather than park a new set every level.
TEST_F(VisualEffectTest, PoolStaysTheSameSizeOverLevelsThatReloadTheirEffects) {
    hop::Destroy(owner);
    effect = nullptr;
    for (const char* kind : {"Burst", "Spark"})
        dir.Write(std::string("fx/") + kind + "Item.json",
                  std::string(R"({"name": "Item", "components": [{"type": "VisualEffect", "visualEffectData": "fx/)") +
                      kind + R"(Data"}]})");
    auto pooled = [] {
        const hop::GameObject* holder = hop::Engine::ActiveScene()->Find("EffectPool");
        return holder ? holder->GetTransform().Children().size() : 0;
    };
    for (int level = 0; level < 20; ++level) {
        SCOPED_TRACE(level);
        for (const char* data : {"fx/BurstItem", "fx/SparkItem"}) {
            hop::GameObject* item = hop::Instantiate(hop::Resources::Load<hop::Template>(data));
            ASSERT_NE(item, nullptr);
            auto* fx = item->GetComponent<VisualEffect>();
            fx->Play({0, 0, 0});
            ASSERT_TRUE(Shown(hop::Ref<hop::GameObject>(fx->Copy())));
            for (int f = 0; f < 30; ++f) Frame();
            EXPECT_EQ(fx->Copy(), nullptr) << data << " is over and parked";
            hop::Destroy(item);
        }
        Frame();
        while (hop::Resources::UnloadUnused() > 0) {  // an asset let go may leave others unheld
        }
        EXPECT_LE(pooled(), 2u * VisualEffect::kPooledCopies) << "at most the copies kept ready per kind";
    }
    EXPECT_GT(pooled(), 0u);
}

// Every effect the game ships is a burst: played free-standing, it is over and parked within a few
// seconds (an endless one would keep a copy per hit playing).
TEST_F(VisualEffectTest, EveryAuthoredEffectEndsAndIsParked) {
    namespace fs = std::filesystem;
    const fs::path from = fs::path(HOPLINE_ASSETS_DIR) / "templates/effects";
    fs::create_directories(dir.Path() + "/templates/effects");
    int tried = 0;
    for (const auto& entry : fs::directory_iterator(from)) {
        fs::copy_file(entry.path(), dir.Path() + "/templates/effects/" + entry.path().filename().string());
    }
    for (const auto& entry : fs::directory_iterator(from)) {
        const std::string name = entry.path().stem().string();
        if (name.size() < 4 || name.compare(name.size() - 4, 4, "Data") != 0) continue;
        SCOPED_TRACE(name);
        ++tried;
        Use(("templates/effects/" + name).c_str());
        effect->Play({0, 0, 0});
        hop::Ref<hop::GameObject> copy = effect->Copy();
        ASSERT_TRUE(Shown(copy));
        int frames = 0;
        while (Shown(copy) && frames < 250) {
            Frame();
            ++frames;
        }
        EXPECT_FALSE(Shown(copy)) << "still there after 5 s";
    }
    EXPECT_GT(tried, 0);
}

}  // namespace
