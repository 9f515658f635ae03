/*
 * Runs particle systems in an empty scene and checks their particle counts, state and motion after
 * a set stretch of time. Effects come by two roads: a template file written to a temporary folder
 * and instantiated, which starts playing by itself, or a component added in code, stopped and set
 * up field by field. Time moves only through whole frames, so what a system does shows after a
 * frame has run, except for Emit, Clear and Stop, whose effect is read at once. The random
 * generator is seeded before each test, and the engine is reset after it.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Template.h"
#include "platform/particles/ParticleSystem.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

// One sixteenth of a second is exact in binary, so adding it up frame after frame gives exact
// times such as 0.375, and a burst due at that time is not missed by rounding.
constexpr float kDt = 0.0625f;

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        hoptest::LoadEmptyScene(dir_);
        Random::InitState(7);
    }
    void TearDown() override { Engine::Reset(); }
    // Adding a half before the cut rounds to the nearest frame count: 0.375 s gives 6 frames and
    // 0.5 s gives 8.
    static void Run(float seconds) { hoptest::RunFrames(static_cast<int>(seconds / kDt + 0.5f), kDt); }

    // An effect as the game authors one: a template whose system plays when it is created.
    ParticleSystem* Spawn(const std::string& settings) {
        // A new asset each time: loaded assets are cached by path.
        const std::string path = "fx/Fx" + std::to_string(++made_);
        // The settings are spliced in after the type and a comma, so they must be a list of JSON
        // members without outer braces, and not an empty one.
        dir_.Write(path + ".json", R"({"name":"Fx","components":[{"type":"ParticleSystem",)" + settings + "}]}");
        auto t = Resources::Load<Template>(path);
        // An ASSERT cannot be used in a function that returns a value, so callers check the
        // returned pointer themselves.
        EXPECT_TRUE(t);
        GameObject* o = Instantiate(t);
        return o ? o->GetComponent<ParticleSystem>() : nullptr;
    }
    // A system set up in code: made, stopped and cleared, then configured.
    ParticleSystem* Bare() {
        auto* ps = Engine::ActiveScene()->CreateObject("P")->AddComponent<ParticleSystem>();
        ps->Stop(ParticleStop::StopEmittingAndClear);
        // With no emission over time, the particles of the tests that use this come from their own
        // Emit calls.
        ps->rateOverTime = 0;
        return ps;
    }
    hoptest::TempDir dir_;
    int made_ = 0;
};

// The burst's particles live 0.5 s but the cycle lasts 1 s. At 0.5625 s the count is zero and the
// system still plays; at 1.0625 s both the cycle and the particles are over, and it stops.
TEST_F(ParticleSystemTest, AFinishedBurstReadsAsNotPlaying) {
    ParticleSystem* ps = Spawn(R"("duration": 1, "rateOverTime": 0, "lifetime": [0.5, 0.5],
                                  "bursts": [{"time": 0, "count": 20}], "sprite": "star", "sortingOrder": 3)");
    ASSERT_TRUE(ps);
    EXPECT_TRUE(ps->IsPlaying());  // at once, in the frame it is made
    EXPECT_EQ(ps->sprite, "star");
    EXPECT_EQ(ps->sortingOrder, 3);
    Run(kDt);
    EXPECT_EQ(ps->ParticleCount(), 20);
    Run(0.5f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_TRUE(ps->IsPlaying());  // the cycle is not over: a burst could still come
    Run(0.5f);
    EXPECT_FALSE(ps->IsPlaying());
    ps->Play();
    Run(kDt);
    EXPECT_EQ(ps->ParticleCount(), 20);  // plays again from the start
}

TEST_F(ParticleSystemTest, EmissionOverTimeRepeatedBurstsAndTheCap) {
    struct Case {
        const char* settings;
        float after;
        int32_t expected;
    };
    // Lifetimes of 5 s outlast each run, so the count is the total emitted. Repeated bursts fall
    // at 0.25, 0.375 and 0.5 s, so by 0.375 s two of the three have fired, 2 * 4 = 8. The last
    // case asks for 100 and is held to 30.
    const Case cases[] = {
        {R"("duration": 1, "rateOverTime": 10, "lifetime": [5, 5])", 0.5f, 5},
        {R"("duration": 1, "rateOverTime": 10, "lifetime": [5, 5])", 3, 10},                   // one cycle only
        {R"("duration": 1, "looping": true, "rateOverTime": 10, "lifetime": [5, 5])", 3, 30},  // again and again
        {R"("rateOverTime": 0, "lifetime": [5, 5], "bursts": [{"time": 0.25, "count": 4, "cycles": 3, "interval": 0.125}])",
         0.375f, 8},
        {R"("rateOverTime": 0, "lifetime": [5, 5], "maxParticles": 30, "bursts": [{"time": 0, "count": 100}])", 0.5f,
         30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        ParticleSystem* ps = Spawn(c.settings);
        ASSERT_TRUE(ps);
        Run(c.after);
        EXPECT_EQ(ps->ParticleCount(), c.expected);
        Destroy(ps->GetGameObject());
    }
}

TEST_F(ParticleSystemTest, ParticlesFallAndChangeSizeAndColourOverTheirLife) {
    ParticleSystem* ps = Bare();
    ps->shape = ParticleShape::Fan;
    // A fan of angle zero sends the particle straight up, so x must stay 0 and y follows the plain
    // throw formula.
    ps->angle = 0;
    ps->startSpeed = {4, 4};
    ps->gravity = {0, -8, 0};
    ps->lifetime = {1, 1};
    ps->startSize = {2, 2};
    ps->startRotation = {10, 10};
    ps->rotationSpeed = {90, 90};
    ps->startColor = {1, 0, 0, 1};
    ps->sizeOverLife = {{0, 1}, {1, 0}};
    ps->colorOverLife = {{0, {1, 1, 1, 1}}, {1, {1, 1, 1, 0}}};
    ps->Emit(1);
    ASSERT_EQ(ps->ParticleCount(), 1);
    EXPECT_EQ(ps->Particles()[0].size, 2);
    // Half the lifetime: size 2 * 0.5 = 1, alpha 0.5, rotation 10 + 90 * 0.5 = 55, and upward
    // speed 4 - 8 * 0.5 = 0.
    hoptest::RunFrames(30, 1.0f / 60);
    const Particle& p = ps->Particles()[0];
    EXPECT_NEAR(p.age, 0.5f, 1e-4f);
    // The wide tolerance covers stepping by frames, which can differ from the formula by g t dt /
    // 2 = 8 * 0.5 / 60 / 2, about 0.033.
    EXPECT_NEAR(p.position.y, 4 * 0.5f - 4 * 0.25f, 0.05f);  // v t - g t^2 / 2
    EXPECT_NEAR(p.velocity.y, 0, 1e-3f);
    EXPECT_NEAR(p.position.x, 0, 1e-6f);
    EXPECT_NEAR(p.size, 1, 1e-3f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-3f);
    EXPECT_EQ(p.color.g, 0);
    EXPECT_NEAR(p.rotation, 55, 1e-2f);
    EXPECT_TRUE(ps->IsPlaying());
    // One frame more than the remaining half second, so a rounded sum of sixtieths cannot leave
    // the age just under 1.
    hoptest::RunFrames(31, 1.0f / 60);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsPlaying());
}

TEST_F(ParticleSystemTest, WorldSpaceParticlesStayLocalSpaceParticlesFollow) {
    for (SimulationSpace space : {SimulationSpace::World, SimulationSpace::Local}) {
        SCOPED_TRACE(static_cast<int>(space));
        ParticleSystem* ps = Bare();
        ps->simulationSpace = space;
        ps->shape = ParticleShape::Fan;
        ps->angle = 0;
        ps->startSpeed = {1, 1};
        ps->lifetime = {10, 10};
        Transform& t = ps->GetTransform();
        t.SetPosition({5, 0, 0});
        t.SetRotation(Quat::Euler(0, 0, 90));  // up turns to -x
        ps->Emit(1);
        Run(1);
        // A world space particle must not notice this move: from x = 5 it goes on at -1 per second
        // to x = 3. A local one is at (0, 2) in its own frame, which the turn and the new position
        // put at (-2, 20).
        t.SetPosition({0, 20, 0});
        Run(1);
        const Particle& p = ps->Particles()[0];
        if (space == SimulationSpace::World) {
            EXPECT_LT(Vec3::Distance(p.position, {3, 0, 0}), 1e-4f);
            EXPECT_LT(Vec3::Distance(p.velocity, {-1, 0, 0}), 1e-5f);
        } else {
            EXPECT_LT(Vec3::Distance(p.position, {0, 2, 0}), 1e-4f);
            EXPECT_LT(Vec3::Distance(t.TransformPoint(p.position), {-2, 20, 0}), 1e-4f);
        }
        Destroy(ps->GetGameObject());
    }
}

TEST_F(ParticleSystemTest, StopLetsParticlesFinishStopAndClearEndsAtOnce) {
    const char* looping = R"("looping": true, "rateOverTime": 20, "lifetime": [0.5, 0.5])";
    ParticleSystem* ps = Spawn(looping);
    Run(3);
    EXPECT_TRUE(ps->IsPlaying());  // a looping effect never ends on its own
    ps->Stop();
    EXPECT_FALSE(ps->IsEmitting());
    EXPECT_TRUE(ps->IsPlaying());
    // At 20 a second and 0.5 s of life about ten particles are alive here; with no new ones they
    // are gone 0.5 s after the stop.
    const int32_t alive = ps->ParticleCount();
    EXPECT_GT(alive, 0);
    Run(0.25f);
    EXPECT_LT(ps->ParticleCount(), alive);
    EXPECT_TRUE(ps->IsPlaying());
    Run(0.5f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsPlaying());

    ParticleSystem* cleared = Spawn(looping);
    Run(1);
    cleared->Clear();
    EXPECT_EQ(cleared->ParticleCount(), 0);
    EXPECT_TRUE(cleared->IsPlaying());  // Clear alone keeps emitting
    Run(1);
    cleared->Stop(ParticleStop::StopEmittingAndClear);
    EXPECT_EQ(cleared->ParticleCount(), 0);
    EXPECT_FALSE(cleared->IsPlaying());
}

TEST_F(ParticleSystemTest, SameSeedSameParticles) {
    auto run = [&] {
        Random::InitState(42);
        ParticleSystem* ps = Spawn(R"("shape": 3, "radius": 1, "startSpeed": [1, 3], "lifetime": [1, 2],
                                      "rateOverTime": 30, "startSize": [0.1, 0.4], "gravity": [0, -9.8, 0])");
        Run(0.5f);
        // Copied out, because the system that holds them is destroyed before the lambda returns.
        std::vector<Particle> out(ps->Particles().begin(), ps->Particles().end());
        Destroy(ps->GetGameObject());
        return out;
    };
    std::vector<Particle> a = run(), b = run();
    ASSERT_EQ(a.size(), b.size());
    // 30 a second for 0.5 s makes about 15, and with at least 1 s of life none has died yet.
    ASSERT_GT(a.size(), 10u);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].size, b[i].size);
    }
    // Equal runs would prove little if the particles all sat at one point, so the spread is
    // checked too.
    float spreadX = 0;
    for (const Particle& p : a) spreadX = std::max(spreadX, std::fabs(p.position.x));
    EXPECT_GT(spreadX, 0.3f);  // a sphere spreads them
}

}  // namespace
