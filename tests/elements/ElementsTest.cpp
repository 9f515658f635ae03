/*
 * Drives the level elements against a real ball and checks what each does to its velocity, its
 * state, the haptics, the coins and the sounds. Some tests let physics bring the ball into an
 * element. Others hand a made-up collision to OnContact, which only records it, and run one step
 * in which the element acts. The fixture logs the ball's state changes through a static signal,
 * while haptic pulses are counted globally, so tests compare counts with an earlier value or clear
 * them first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ball/Player.h"
#include "core/GameSettings.h"
#include "core/Hub.h"
#include "core/PlayerProfile.h"
#include "elements/BasketAnimation.h"
#include "elements/Coin.h"
#include "elements/Cube.h"
#include "elements/Finish.h"
#include "elements/HitElements.h"
#include "elements/SoundOnContact.h"
#include "elements/Spring.h"
#include "elements/VisualEffect.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Template.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/services/Audio.h"
#include "platform/services/Haptics.h"
#include "support/TestSupport.h"

using namespace Root::Scripts;
using namespace Root::Scripts::Elements;
using Root::Scripts::Character::Player;
using Root::Scripts::Character::State;

namespace {

constexpr float kStep = 0.02f;  // one frame, one physics step

// The states the ball went through, in order.
struct StateLog {
    std::vector<State> states;
    std::vector<double> times;
    // Static with an untyped self because the signal takes a plain function and a context pointer.
    // The same pair must be given again to unsubscribe.
    static void On(void* self, State s) {
        static_cast<StateLog*>(self)->states.push_back(s);
        // Pushed together with the state, so equal indices in both vectors describe the same
        // change.
        static_cast<StateLog*>(self)->times.push_back(hop::Time::GameTimeD());
    }
    int Count(State s) const {
        int n = 0;
        for (State x : states) n += x == s;
        return n;
    }
};

class ElementsTest : public ::testing::Test {
protected:
    // The asset root must point at the shipped assets before the first Make, which loads templates
    // by relative path, and the settings are initialised before the ball is.
    void SetUp() override {
        hop::Layers::Set({"Default", "Ball", "Rope", "Trigger", "UI", "Ignore"});
        hoptest::LoadEmptyScene(dir_);
        hop::Resources::SetRoot(HOPLINE_ASSETS_DIR);
        hop::Engine::ActiveScene()->CreateObject("Settings")->AddComponent<GameSettings>()->Init();
        ballObj_ = Make("templates/Ball", {0, 20, 0});
        ball_ = ballObj_->GetComponent<Player>();
        ball_->Init();
        // Set before the log subscribes, so the log starts empty and holds only what the test
        // itself causes.
        ball_->SetState(State::Start);
        Player::StateChanged.Subscribe(&StateLog::On, &log_);
        hop::Haptics::SetEnabled(true);
        hop::Haptics::ClearPlayed();
        PlayerProfile::ResetCoin();
    }
    // The signal is static and would keep pointing at log_ after the fixture is gone, so it is
    // detached first. Haptics are switched back on because a test may have left them off.
    void TearDown() override {
        Player::StateChanged.Unsubscribe(&StateLog::On, &log_);
        hop::Haptics::SetEnabled(true);
        hop::Engine::Reset();
    }

    hop::GameObject* Make(const char* templ, hop::Vec3 at, float angleZ = 0) {
        hop::GameObject* g =
            hop::Instantiate(hop::Resources::Load<hop::Template>(templ), at, hop::Quat::Euler(0, 0, angleZ));
        // Not an ASSERT, since gtest's fatal checks work only in functions returning void. A null
        // is reported and still returned.
        EXPECT_TRUE(g) << templ;
        return g;
    }
    hop::Rigidbody* Body() { return ball_->Body(); }
    void PlaceBall(hop::Vec3 at, hop::Vec3 velocity) {
        Body()->SetPosition(at);
        Body()->SetVelocity(velocity);
    }
    // Runs steps until cond holds (at most n); returns whether it did.
    template <class F>
    bool StepUntil(F cond, int n = 200) {
        for (int i = 0; i < n; ++i) {
            if (cond()) return true;
            hoptest::RunFrames(1, kStep);
        }
        return cond();
    }
    // Builds the contact as an element receives it, with the normal pointing from the ball into
    // the element: {0, -1, 0} means the ball is on top. The relative velocity stays at its default
    // unless the test sets it.
    hop::Collision Hit(hop::Vec3 normalIntoElement) const {
        hop::Collision c;
        c.collider = ballObj_->GetComponent<hop::Collider>();
        c.rigidbody = ballObj_->GetComponent<hop::Rigidbody>();
        c.gameObject = ballObj_;
        c.normal = normalIntoElement;
        return c;
    }
    static int64_t Light() { return hop::Haptics::Played(hop::HapticFeedback::LightImpact); }
    // What one step of gravity adds after a push.
    static float GravityStep() { return std::abs(hop::Physics::Gravity().y) * kStep + 0.01f; }

    hoptest::TempDir dir_;
    hop::GameObject* ballObj_ = nullptr;
    Player* ball_ = nullptr;
    StateLog log_;
};

TEST_F(ElementsTest, CubeAndSpringReplaceTheBallsVelocityAlongTheirDirection) {
    struct Case {
        const char* what;
        const char* templ;
        float angle;
        hop::Vec3 ballAt, ballVelocity;
        hop::Vec2 dir;
        float power;
    };
    // The last two fields are the expected push. The incoming velocity must vanish from the
    // result: a ball arriving at +8 in x leaves at -12, not at -4. Turning the spring 90 degrees
    // about z takes its up direction (0, 1) to (-1, 0).
    const Case cases[] = {
        {"cube hit from above", "templates/items/Cube", 0, {0, 1.2f, 0}, {0, -3, 0}, {0, 1}, 12},
        {"cube hit on its left side", "templates/items/Cube", 0, {-1.5f, 0, 0}, {8, 0, 0}, {-1, 0}, 12},
        {"spring turned 90 degrees left", "templates/items/Spring", 90, {-2, 0.3f, 0}, {8, 0, 0}, {-1, 0}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hop::GameObject* item = Make(c.templ, {0, 0, 0}, c.angle);
        PlaceBall(c.ballAt, c.ballVelocity);
        int64_t before = Light();
        ASSERT_TRUE(StepUntil([&] { return Light() > before; })) << "no push";
        // The push came at the start of the last step; the world then stepped once with gravity.
        hop::Vec3 v = Body()->Velocity();
        EXPECT_NEAR(v.x, c.dir.x * c.power, GravityStep());
        EXPECT_NEAR(v.y, c.dir.y * c.power, GravityStep());
        hop::Destroy(item);
        // A frame runs between removing this item and building the next one at the same spot, so
        // the ball never meets both.
        hoptest::RunFrames(1, kStep);
    }
}

TEST_F(ElementsTest, ContactsBeforeOneStepCollapseIntoOnePushWithTheLastData) {
    for (bool vibration : {true, false}) {
        SCOPED_TRACE(vibration ? "vibration on" : "vibration off");
        hop::Haptics::SetEnabled(vibration);
        hop::Haptics::ClearPlayed();
        // Both items stand 10 units from the ball's column, so the only contacts are the ones fed
        // in by hand.
        Cube* cube = Make("templates/items/Cube", {10, 0, 0})->GetComponent<Cube>();
        Spring* spring = Make("templates/items/Spring", {-10, 0, 0})->GetComponent<Spring>();
        PlaceBall({0, 5, 0}, {3, 3, 0});
        // The push goes against the normal, so this contact alone would send the ball up. An x
        // speed of power with y near 0 shows that the second contact replaced it rather than
        // adding to it.
        cube->OnContact(Hit({0, -1, 0}));
        cube->OnContact(Hit({-1, 0, 0}));  // later contact: the ball on the cube's left, pushed to +x
        hoptest::RunFrames(1, kStep);
        hop::Vec3 v = Body()->Velocity();
        EXPECT_NEAR(v.x, cube->power, GravityStep());
        EXPECT_NEAR(v.y, 0, GravityStep());
        EXPECT_EQ(Light(), vibration ? 1 : 0) << "one pulse for the step, none with vibration off";

        spring->OnContact(Hit({0, -1, 0}));
        spring->OnContact(Hit({0, -1, 0}));
        hoptest::RunFrames(1, kStep);
        EXPECT_NEAR(Body()->Velocity().y, spring->power, GravityStep());
        // The count covers every running tween, so on the second pass it also requires that the
        // first spring's bounce went away with its object.
        EXPECT_EQ(hop::Tweens::ActiveCount(), 1) << "one bounce";
        // Pulses are cleared once per pass, so the two are the cube's and the spring's.
        EXPECT_EQ(Light(), vibration ? 2 : 0);
        hop::Destroy(cube->GetGameObject());
        hop::Destroy(spring->GetGameObject());
        hoptest::RunFrames(1, kStep);
    }
}

TEST_F(ElementsTest, SpringBounceReachesFullCompressionThenRestsBeforeTheSmallerRebounds) {
    Spring* spring = Make("templates/items/Spring", {-10, 0, 0})->GetComponent<Spring>();
    hop::Renderer* coil =
        spring->GetGameObject()->GetTransform().Find("Coil")->GetGameObject()->GetComponent<hop::Renderer>();
    ASSERT_TRUE(coil);
    constexpr float dt = 1.0f / 60.0f;
    spring->SpringAnimation();
    // Kept separately because LastAnimation refers to the newer bounce after the second hit.
    hop::Sequence first = spring->LastAnimation();
    hoptest::RunFrames(10, dt);
    // Sampled after 1/6 s, halfway to full compression, to show that the weight climbs gradually
    // instead of jumping.
    float rising = coil->GetBlendShapeWeight(1);
    hoptest::RunFrames(10, dt);  // 1/3 s
    EXPECT_GT(rising, 0);
    EXPECT_LT(rising, 100);
    EXPECT_NEAR(coil->GetBlendShapeWeight(1), 100, 0.5f);
    EXPECT_LT(coil->VerticalSquash(), 1) << "the drawn spring is compressed";
    hoptest::RunFrames(20, dt);  // 2/3 s
    EXPECT_NEAR(coil->GetBlendShapeWeight(1), 0, 0.5f);

    spring->SpringAnimation();  // a second hit while the first still bounces
    EXPECT_TRUE(first.IsActive()) << "the earlier bounce is not stopped";
    EXPECT_TRUE(spring->LastAnimation().IsActive());
    // The first bounce is now 40 + 182 = 222 frames old, or 3.7 s, just past its 11/3 s (220
    // frames). The second is only 182 frames old and still runs; 40 more frames bring it to 222 as
    // well.
    hoptest::RunFrames(182, dt);  // past 11/3 s after the first hit
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(spring->LastAnimation().IsActive());
    hoptest::RunFrames(40, dt);
    EXPECT_FLOAT_EQ(coil->GetBlendShapeWeight(1), 0);
}

TEST_F(ElementsTest, SawBreaksTheBallAtItsNextStepAndFailsAfterTheDelay) {
    Make("templates/items/Saw", {0, 0, 0});
    // Released at rest above the saw, so gravity makes the contact.
    PlaceBall({0, 1.5f, 0}, {});
    bool failedScreen = false;
    // A lambda without captures converts to the plain function pointer the signal wants, and the
    // flag travels as the context. It is named so that the same pointer can be unsubscribed.
    auto onFailedScreen = [](void* f) { *static_cast<bool*>(f) = true; };
    Hub::ShowLevelFailedScreen.Subscribe(onFailedScreen, &failedScreen);
    ASSERT_TRUE(StepUntil([&] { return log_.Count(State::Destroy) > 0; }));
    EXPECT_FALSE(ballObj_->GetComponent<hop::Collider>()->Enabled()) << "no further saw contact";
    double destroyedAt = log_.times.back();
    float delay = GameSettings::Instance()->FailedLevelDelay();
    ASSERT_TRUE(StepUntil([&] { return log_.Count(State::Failed) > 0; }));
    Hub::ShowLevelFailedScreen.Unsubscribe(onFailedScreen, &failedScreen);
    EXPECT_TRUE(failedScreen);
    // Both times are taken at whole steps, so the measured delay may be off by a step at either
    // end.
    EXPECT_NEAR(log_.times.back() - destroyedAt, delay, 2 * kStep);
    // Checked only after the whole delay, so a second break while the ball waits to fail would be
    // counted.
    EXPECT_EQ(log_.Count(State::Destroy), 1);
}

TEST_F(ElementsTest, FinishHappensOnceThoughTheBallEntersAgain) {
    hop::GameObject* goal = Make("templates/items/Goal", {0, 0, 0});
    Finish* finish = goal->GetComponentInChildren<Finish>();
    BasketAnimation* basket = goal->GetComponent<BasketAnimation>();
    ASSERT_TRUE(finish && basket);
    hop::Transform* tr = &basket->tr->GetTransform();
    // Read before the ball drops, because the wobble has to return to this angle.
    hop::Vec3 rest = tr->LocalEulerAngles();
    PlaceBall({0, 2, 0}, {});
    ASSERT_TRUE(StepUntil([&] { return log_.Count(State::Finish) > 0; }));
    EXPECT_TRUE(basket->IsPlaying());
    EXPECT_EQ(hop::Haptics::Played(hop::HapticFeedback::Success), 1);
    ASSERT_TRUE(finish->GetGameObject()->GetComponent<VisualEffect>()->Copy()) << "the goal effect plays";

    // Calls the trigger directly as a second entry, without waiting for physics to bring the ball
    // back. Neither the state nor the success pulse may repeat.
    finish->OnTrigger(*ballObj_->GetComponent<hop::Collider>());  // bounced out and back in
    hoptest::RunFrames(1, kStep);
    EXPECT_EQ(log_.Count(State::Finish), 1);
    EXPECT_EQ(hop::Haptics::Played(hop::HapticFeedback::Success), 1);

    // 60 frames are 1.2 s, by which time the wobble must have ended.
    hoptest::RunFrames(60, kStep);
    EXPECT_FALSE(basket->IsPlaying());
    EXPECT_NEAR(tr->LocalEulerAngles().z, rest.z, 1e-3f) << "the wobble ends where it began";
    ASSERT_TRUE(StepUntil([&] { return log_.Count(State::Complete) > 0; }));
}

TEST_F(ElementsTest, CoinPickedThenShownAndCollectableAgainAfterRestart) {
    Coin* coin = Make("templates/items/Coin", {0, 0, 0})->GetComponent<Coin>();
    hop::Collider* trigger = coin->GetGameObject()->GetComponent<hop::Collider>();
    std::vector<hop::Renderer*> drawn;
    coin->GetGameObject()->GetComponentsInChildren<hop::Renderer>(drawn, true);
    ASSERT_FALSE(drawn.empty());
    auto allDrawn = [&](bool on) {
        for (hop::Renderer* r : drawn)
            if (r->Enabled() != on) return false;
        return true;
    };
    int32_t value = GameSettings::Instance()->ValueForCoin();
    // Both passes use the same coin object, so the second succeeds only if the restart brought it
    // back.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt == 0 ? "first attempt" : "after restart");
        PlaceBall({0, 1.5f, 0}, {});
        // Waiting for more than 0 works only from a zero count, which SetUp provides for the first
        // pass and the restart for the second.
        ASSERT_TRUE(StepUntil([&] { return PlayerProfile::CoinCollectedAtLevel() > 0; }));
        EXPECT_EQ(PlayerProfile::CoinCollectedAtLevel(), value);
        EXPECT_TRUE(allDrawn(false));
        EXPECT_FALSE(trigger->Enabled());
        ASSERT_TRUE(coin->GetGameObject()->GetComponent<VisualEffect>()->Copy()) << "the pick-up effect plays";
        hoptest::RunFrames(30, kStep);
        EXPECT_EQ(PlayerProfile::CoinCollectedAtLevel(), value) << "picked once";

        // The checks below follow without a frame in between, so the reset must happen inside
        // Raise itself.
        Hub::Restart.Raise();
        EXPECT_EQ(PlayerProfile::CoinCollectedAtLevel(), 0);
        EXPECT_TRUE(allDrawn(true));
        EXPECT_TRUE(trigger->Enabled());
    }
}

TEST_F(ElementsTest, HitEffectPlaysWhereTheBallWasAtContact) {
    for (const char* templ : {"templates/items/Platform", "templates/items/Wall"}) {
        SCOPED_TRACE(templ);
        hop::GameObject* item = Make(templ, {5, 5, 0});
        auto* element = item->GetComponent<HitEffectElement>();
        auto* effect = item->GetComponent<VisualEffect>();
        ASSERT_TRUE(element && effect && effect->visualEffectData);
        int64_t before = Light();
        // The contact position must be captured in OnContact. An effect placed from the ball's
        // position during the step would appear near (-20, 20) instead of at (5.5, 5.4) plus the
        // offset.
        PlaceBall({5.5f, 5.4f, 0}, {});
        element->OnContact(Hit({0, -1, 0}));
        PlaceBall({-20, 20, 0}, {});  // the ball moves on before the step
        hoptest::RunFrames(1, kStep);
        EXPECT_EQ(Light(), before + 1);
        ASSERT_TRUE(effect->Copy());
        hop::Vec3 at = effect->Copy()->GetTransform().Position();
        // Taken from the loaded data, so the expectation follows the asset if its offset is
        // changed.
        hop::Vec2 offset = effect->visualEffectData->position;
        EXPECT_NEAR(at.x, 5.5f + offset.x, 1e-4f);
        EXPECT_NEAR(at.y, 5.4f + offset.y, 1e-4f);
        hop::Destroy(item);
    }
}

// The wall's sound comes in the step of its pulse, once for contacts within one step, as loud as the
// ball hit it (speed into the wall), silent for a touch.
TEST_F(ElementsTest, AWallSoundsWithItsPulseAsLoudAsItWasHit) {
    struct Heard {
        std::vector<std::pair<std::string, float>> plays;
        static void On(void* self, std::string_view name, float volume, float) {
            // The name arrives as a view, so it is copied into a string that outlives the call.
            static_cast<Heard*>(self)->plays.emplace_back(std::string(name), volume);
        }
    } heard;
    hop::Audio::Played.Subscribe(&Heard::On, &heard);
    hop::GameObject* wall = Make("templates/items/Wall", {5, 5, 0});
    auto* sound = wall->GetComponent<SoundOnContact>();
    ASSERT_TRUE(sound && sound->sound.Id() != hop::kNoSound);
    struct Case {
        float speed;   // into the wall
        float volume;  // heard (0: nothing plays)
    };
    // Volume grows linearly with speed up to fullSpeed and is capped there. The cases therefore
    // need a fullSpeed between 7 and 30: the middle one lands on the slope and the last one on the
    // cap.
    for (const Case& c :
         {Case{0.5f, 0}, Case{7, sound->sound.volume * 7 / sound->fullSpeed}, Case{30, sound->sound.volume}}) {
        SCOPED_TRACE(c.speed);
        heard.plays.clear();
        int64_t before = Light();
        hop::Collision hit = Hit({1, 0, 0});
        // Only the part along the normal counts. At speed 7 the full length would be about 7.54,
        // which would play too loud.
        hit.relativeVelocity = {-c.speed, 0.4f * c.speed, 0};  // the wall against the ball, grazing a little
        hop::Collision graze = hit;
        // Slides along the wall at 2 but presses into it at only 0.1. It is fed first, so a sound
        // taken from the first contact would fail the louder cases.
        graze.relativeVelocity = {-0.1f, 2, 0};
        sound->OnContact(graze);
        sound->OnContact(hit);  // the last contact of the step counts
        EXPECT_TRUE(heard.plays.empty()) << "nothing before the step";
        // The pulse comes from a different component than the sound, so both are given the same
        // contact to act on in one step.
        wall->GetComponent<HitEffectElement>()->OnContact(hit);
        hoptest::RunFrames(1, kStep);
        EXPECT_EQ(Light(), before + 1);
        if (c.volume == 0) {
            EXPECT_TRUE(heard.plays.empty());
        } else {
            ASSERT_EQ(heard.plays.size(), 1u);
            EXPECT_EQ(heard.plays[0].first, "WallBounce");
            EXPECT_NEAR(heard.plays[0].second, c.volume, 1e-4f);
        }
        // Without this wait of 0.1 s the cooldown could swallow the next case's contact.
        hoptest::RunFrames(5, kStep);  // past the wall's cooldown
    }
    // The listener is a local object, so it must be detached before it goes out of scope.
    hop::Audio::Played.Unsubscribe(&Heard::On, &heard);
}

}  // namespace
