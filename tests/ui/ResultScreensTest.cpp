// The result screens in-process on the real Screens template: rewards, the progress bar, the collect
// flows, the skips and the in-level skip offer's rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ball/Player.h"
#include "controls/ControlPin.h"
#include "core/GameSettings.h"
#include "core/Hub.h"
#include "core/PlayerProfile.h"
#include "levels/LevelProgress.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Template.h"
#include "platform/net/WebRequest.h"
#include "platform/services/SettingsStore.h"
#include "support/TestSupport.h"
#include "ui/ScreenManager.h"
#include "ui/Screens.h"

using namespace Root::Scripts;
using namespace Root::Scripts::UI;

namespace {

// The label is the fraction times 100 with up to seven significant digits and no trailing zeros.
// The product must be rounded to float first: a third then gives 33.333336 and prints as 33.33334,
// while a double product of 33.3333343 would print as 33.33333.
TEST(GeneralNumberTest, PercentLabels) {
    struct Case {
        float fraction;
        const char* text;
    };
    const Case cases[] = {
        {0.25f, "25%"}, {1.0f / 3.0f, "33.33334%"},  {2.0f / 3.0f, "66.66667%"}, {0.5f, "50%"}, {0, "0%"}, {1, "100%"},
        {0.1f, "10%"},  {0.123456789f, "12.34568%"},
    };
    for (const Case& c : cases) EXPECT_EQ(PercentText(c.fraction), c.text) << c.fraction;
}

// What the hub carried.
struct Heard {
    std::vector<std::string> events;
    std::vector<std::string> placements;
    // The two answers to the latest rewarded request, stored and not run. A test plays the ad by
    // calling one of them, late or twice if it likes; a new request overwrites both.
    Action success, failure;
    // The profile's level read while LevelComplete is being raised, which shows whether the event
    // came before or after the level advanced.
    std::vector<int32_t> levelAtComplete;

    void OnRewarded(const Action& ok, const Action& wrong, const std::string& placement) {
        success = ok;
        failure = wrong;
        placements.push_back(placement);
    }
    void OnLevelComplete() {
        events.push_back("LevelComplete");
        levelAtComplete.push_back(PlayerProfile::CurrentLevel());
    }
    // The level goes into the entry, so "LoadNextLevel:5" proves that the profile had already
    // advanced when the event was raised.
    void OnLoadNextLevel() { events.push_back("LoadNextLevel:" + std::to_string(PlayerProfile::CurrentLevel())); }
    void OnRestart() { events.push_back("Restart"); }

    // The subscriptions carry this object's address, so the destructor takes back the same four. A
    // handler left on the hub would be called on a dead object by the next raise.
    Heard() {
        Hub::ShowRewarded.Subscribe<&Heard::OnRewarded>(this);
        Hub::LevelComplete.Subscribe<&Heard::OnLevelComplete>(this);
        Hub::LoadNextLevel.Subscribe<&Heard::OnLoadNextLevel>(this);
        Hub::Restart.Subscribe<&Heard::OnRestart>(this);
    }
    ~Heard() {
        Hub::ShowRewarded.Unsubscribe<&Heard::OnRewarded>(this);
        Hub::LevelComplete.Unsubscribe<&Heard::OnLevelComplete>(this);
        Hub::LoadNextLevel.Unsubscribe<&Heard::OnLoadNextLevel>(this);
        Hub::Restart.Unsubscribe<&Heard::OnRestart>(this);
    }
};

class ResultScreensTest : public ::testing::Test {
protected:
    // The store is opened before the profile loads, and the asset root is set before the first
    // resource is asked for. The screens come last, when the settings and the progress list are
    // already in the scene.
    void SetUp() override {
        hoptest::LoadEmptyScene(dir_);
        hop::WebRequests::SetOffline(true);  // the connectivity probe fails at once
        hop::Resources::SetRoot(HOPLINE_ASSETS_DIR);
        hop::SettingsStore::Open(dir_.File("store.json"));
        PlayerProfile::Load();
        hop::Scene* scene = hop::Engine::ActiveScene();
        settings_ = scene->CreateObject("Settings")->AddComponent<GameSettings>();
        auto* progress = scene->CreateObject("Progress")->AddComponent<Levels::LevelProgressManager>();
        // These levels bound the bar's segments: 1 to 5, 5 to 10 and so on up to 35. A completed
        // level beyond 35 has no next reward.
        for (int n : {1, 5, 10, 15, 20, 25, 30, 35})
            progress->levelProgressDataList.push_back(
                hop::Resources::Load<Levels::LevelProgressData>("progress/Level_" + std::to_string(n)));
        ASSERT_TRUE(hop::Instantiate(hop::Resources::Load<hop::Template>("templates/ui/Screens")));
        hoptest::RunFrames(1);  // first frames: the settings take their defaults, the flights their images
        // Set after the first frame, which would otherwise put the defaults back over them. The
        // sums in the tests rest on these two: 20 for the level plus the coins, times 3 with the
        // multiplier.
        settings_->live.ValueForCompleteLevel = 20;
        settings_->live.MultiplierForReward = 3;
        // The static_cast checks nothing at run time, so the screen type asked for must match the
        // class. The assertion below notices a null pointer, not a wrong type.
        complete_ = static_cast<LevelCompleteScreen*>(
            ScreenManager::Instance()->GetScreenByType(ScreenType::LevelCompleteScreen));
        failed_ =
            static_cast<LevelFailedScreen*>(ScreenManager::Instance()->GetScreenByType(ScreenType::LevelFailedScreen));
        ASSERT_TRUE(complete_ && failed_);
    }
    // The engine is reset while the store is still open. The offline switch belongs to no fixture
    // object, so it is turned back here for the tests that follow.
    void TearDown() override {
        hop::Engine::Reset();
        hop::WebRequests::SetOffline(false);
        hop::SettingsStore::Close();
    }

    // Completes level `level` with `coins` picked up: the complete screen opens.
    void Complete(int32_t level, int32_t coins) {
        // Level and coins go into the profile before the event, because the screen works out its
        // labels while it opens: the tests read them right after this call, with no frame in
        // between.
        PlayerProfile::SetCurrentLevel(level);
        PlayerProfile::SetCoinCollectedAtLevel(coins);
        Hub::ShowLevelCompleteScreen.Raise();
    }
    std::string Label() const { return complete_->levelProgressBar->text->text; }

    // Holds store.json. As a member it is destroyed after TearDown, so the store is closed before
    // its directory goes.
    hoptest::TempDir dir_;
    GameSettings* settings_ = nullptr;
    LevelCompleteScreen* complete_ = nullptr;
    LevelFailedScreen* failed_ = nullptr;
};

// Each case opens the screen for level 4 with 7 coins and plays one sequence of taps and ad
// answers. The plain reward is 20 + 7 = 27, the multiplied one 27 * 3 = 81, and 0 means that
// nothing was settled.
TEST_F(ResultScreensTest, RewardsPlainAndMultipliedArePaidOnce) {
    struct Case {
        const char* what;
        void (*act)(LevelCompleteScreen&, Heard&);
        int32_t paid;
    };
    const Case cases[] = {
        {"collect", [](LevelCompleteScreen& s, Heard&) { s.collectBtn->OnClick.Raise(); }, 27},
        {"collect twice",
         [](LevelCompleteScreen& s, Heard&) {
             s.collectBtn->OnClick.Raise();
             s.collectBtn->OnClick.Raise();
         },
         27},
        {"multiplier, ad watched",
         [](LevelCompleteScreen& s, Heard& h) {
             // The tap alone pays nothing, it just asks for an ad; the 81 arrive with the success
             // callback.
             s.collectMultiplierBtn->OnClick.Raise();
             h.success();
         },
         81},
        {"multiplier, success called twice",
         [](LevelCompleteScreen& s, Heard& h) {
             s.collectMultiplierBtn->OnClick.Raise();
             h.success();
             h.success();
         },
         81},
        {"collect, then a late ad success",
         [](LevelCompleteScreen& s, Heard& h) {
             // The ad is still unanswered when the plain collect pays 27. The late success then
             // finds the reward settled and must not add its 81.
             s.collectMultiplierBtn->OnClick.Raise();
             s.collectBtn->OnClick.Raise();
             h.success();
         },
         27},
        {"multiplier, ad failed",
         [](LevelCompleteScreen& s, Heard& h) {
             s.collectMultiplierBtn->OnClick.Raise();
             h.failure();
         },
         0},
    };
    for (const Case& c : cases) {
        PlayerProfile::SetSoftCurrency(1000);
        // A fresh listener per case, so its lists start empty and the callbacks of the previous
        // case are gone.
        Heard heard;
        Complete(4, 7);
        EXPECT_EQ(complete_->collectMultiplierBtnText->text, "GET 81") << c.what;
        c.act(*complete_, heard);
        // Checked before a frame has run: coins and level change inside the tap or the callback,
        // without waiting for the animation.
        EXPECT_EQ(PlayerProfile::SoftCurrency(), 1000 + c.paid) << c.what;
        EXPECT_EQ(PlayerProfile::CurrentLevel(), c.paid ? 5 : 4) << c.what << ": advanced with the payment";
        // 90 frames are about 1.5 s, enough for the next level to be requested and the blocker to
        // be lifted.
        hoptest::RunFrames(90);
        EXPECT_EQ(heard.events, c.paid ? std::vector<std::string>{"LoadNextLevel:5"} : std::vector<std::string>{})
            << c.what;
        EXPECT_FALSE(complete_->blockerObj->ActiveSelf()) << c.what;
        // 81 and 0 pick the cases that the ad settled. The late success asks for an ad too, but is
        // paid 27 like a plain collect and is not compared here.
        if (c.paid == 81 || c.paid == 0) {
            EXPECT_EQ(heard.placements, std::vector<std::string>{"Multiplier X 3"}) << c.what;
        }
    }
}

TEST_F(ResultScreensTest, TheMultiplierTapBlocksForOneSecondWithoutAnAnswer) {
    Heard heard;
    Complete(1, 0);
    complete_->collectMultiplierBtn->OnClick.Raise();
    EXPECT_TRUE(complete_->blockerObj->ActiveSelf());
    // Half a second in, with neither callback called, the blocker must still be up.
    hoptest::RunFrames(30);
    EXPECT_TRUE(complete_->blockerObj->ActiveSelf());
    // 62 frames in total, about 1.03 s, just past the one second limit.
    hoptest::RunFrames(32);
    EXPECT_FALSE(complete_->blockerObj->ActiveSelf()) << "lifted after 1 s; the plain collect stays";
    complete_->collectBtn->OnClick.Raise();
    // The total is compared directly, which works because the profile of a fresh store starts with
    // no coins.
    EXPECT_EQ(PlayerProfile::SoftCurrency(), 20) << "no coins picked up: exactly the level's reward";
}

TEST_F(ResultScreensTest, TheBarShowsTheWayToTheNextReward) {
    // Segments 1 -> 5 (Ruby Heart) -> 10 ...; the label starts at the completed level, ends at the next.
    struct Case {
        int32_t completed;
        const char* first;
        const char* last;
        float fill;
        bool unlocked;
    };
    // The label starts at (completed - from) / (to - from) and ends one level further. Completing
    // 7 in the segment 5 to 10 goes from 2/5 = 40% to 3/5 = 60%; completing 4 in 1 to 5 goes from
    // 3/4 to 4/4, where the reward's name replaces the percentage.
    const Case cases[] = {
        {1, "0%", "25%", 0.25f, false},
        {2, "25%", "50%", 0.5f, false},
        {4, "75%", "Ruby Heart", 1, true},
        {7, "40%", "60%", 0.6f, false},
    };
    for (const Case& c : cases) {
        Complete(c.completed, 0);
        EXPECT_EQ(Label(), c.first) << c.completed;
        EXPECT_TRUE(complete_->levelProgressBar->image->GetGameObject()->ActiveSelf());
        hoptest::RunFrames(40);  // 0.67 s: the fill is under way, no burst yet
        EXPECT_FALSE(complete_->visualEffect->Copy()) << c.completed;
        hoptest::RunFrames(20);  // 1 s: the burst after 0.75 s, the fill done
        EXPECT_EQ(complete_->visualEffect->Copy() != nullptr, c.unlocked) << c.completed;
        EXPECT_EQ(Label(), c.last) << c.completed;
        EXPECT_FLOAT_EQ(complete_->levelProgressBar->fillImage->fillAmount, c.fill) << c.completed;
        // Clears the burst that level 4 leaves behind; otherwise the next case would find a copy
        // before its own fill has ended.
        complete_->visualEffect->Stop();
    }
    // Past the last segment: bar and icon go and stay gone.
    Complete(40, 0);
    EXPECT_FALSE(complete_->levelProgressBar->image->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(complete_->levelProgressPreview->GetGameObject()->ActiveSelf());
    // Level 2 lies inside the first segment and would normally show the bar, so this proves that
    // it stays off once the last segment has been passed.
    Complete(2, 0);
    EXPECT_FALSE(complete_->levelProgressBar->image->GetGameObject()->ActiveSelf());
}

TEST_F(ResultScreensTest, TheCoinFlightEndsAtItsTarget) {
    Complete(1, 3);
    complete_->collectBtn->OnClick.Raise();
    VisualEffectUI& flight = *complete_->vfxGet;
    // Needed before the index below, and it keeps the loops from passing over an empty list.
    ASSERT_FALSE(flight.Transforms().empty());
    for (const auto& t : flight.Transforms()) EXPECT_TRUE(t->GetGameObject()->ActiveSelf());
    const hop::Vec2 start = complete_->collectBtn->GetGameObject()->GetComponent<hop::RectTransform>()->ScreenPivot();
    // The first image sits on the collect button, within one unit, before a frame has moved it.
    EXPECT_NEAR((flight.Transforms()[0]->ScreenPivot() - start).Length(), 0, 1);
    hoptest::RunFrames(50);
    const hop::Vec2 target = flight.target->ScreenPivot();
    for (const auto& t : flight.Transforms()) EXPECT_NEAR((t->ScreenPivot() - target).Length(), 0, 1);
    // Reopening with no coins must switch off the images that still sit on the target from the
    // flight before.
    Complete(2, 0);
    for (const auto& t : flight.Transforms())
        EXPECT_FALSE(t->GetGameObject()->ActiveSelf()) << "no coins left from the last flight";
}

TEST_F(ResultScreensTest, FailedScreenRestartsOrSkipsWithoutPaying) {
    PlayerProfile::SetSoftCurrency(50);
    PlayerProfile::SetCurrentLevel(3);
    {
        // The block ends this listener before the second one subscribes, so the skip part starts
        // with empty lists.
        Heard heard;
        Hub::ShowLevelFailedScreen.Raise();
        failed_->restartBtn->OnClick.Raise();
        EXPECT_EQ(heard.events, std::vector<std::string>{"Restart"});
        EXPECT_FALSE(failed_->IsShown());
        EXPECT_EQ(PlayerProfile::CurrentLevel(), 3);
    }
    {
        Heard heard;
        Hub::ShowLevelFailedScreen.Raise();
        failed_->skipBtn->OnClick.Raise();
        EXPECT_EQ(heard.placements, std::vector<std::string>{"Skip"});
        heard.failure();
        EXPECT_TRUE(failed_->IsShown()) << "a failed ad leaves the screen as it was";
        // The failure left the button usable, so a second tap asks for a new ad and replaces both
        // stored callbacks.
        failed_->skipBtn->OnClick.Raise();
        heard.success();
        EXPECT_EQ(heard.events, (std::vector<std::string>{"LevelComplete", "LoadNextLevel:4"}));
        EXPECT_EQ(heard.levelAtComplete, std::vector<int32_t>{3}) << "LevelComplete before the level advances";
        // The same callback again: the level has to stay at 4, not go on to 5.
        heard.success();
        EXPECT_EQ(PlayerProfile::CurrentLevel(), 4) << "a second success skips nothing more";
        EXPECT_EQ(PlayerProfile::SoftCurrency(), 50);
    }
}

TEST_F(ResultScreensTest, TheInLevelOfferComesAfterTooManyLaunchesOrTheSecondRestart) {
    Skip* skip = hop::Engine::ActiveScene()->FindFirst<Skip>();
    ASSERT_TRUE(skip);
    Hub::LevelLoaded.Raise(1);  // level 1: ideal 2 shots
    ASSERT_TRUE(skip->Config());
    EXPECT_EQ(skip->Config()->IdealNumberShoots, 2);
    // The limit is ideal + 2, here 2 + 2 = 4, and has to be exceeded: launch 4 still gives no
    // offer, launch 5 does.
    for (int32_t launch = 1; launch <= 4; ++launch) {
        Control::ControlPin::Launch.Raise(launch);
        EXPECT_FALSE(skip->OfferPending()) << launch << " launches";
    }
    Control::ControlPin::Launch.Raise(5);
    EXPECT_TRUE(skip->OfferPending()) << "more than ideal + 2 launches";
    // Pending and active are separate: the rule can be met while the offer stays off for lack of
    // an ad.
    EXPECT_FALSE(skip->IsActive()) << "no rewarded ad is loaded";
    Character::Player::StateChanged.Raise(Character::State::Destroy);
    EXPECT_FALSE(skip->OfferPending()) << "the attempt ended";

    Hub::Restart.Raise();
    EXPECT_FALSE(skip->OfferPending()) << "first restart";
    Hub::Restart.Raise();
    EXPECT_TRUE(skip->OfferPending()) << "second restart of the same level";
    Hub::LevelLoaded.Raise(2);
    EXPECT_FALSE(skip->OfferPending()) << "a new level drops the offer";
    // This is the third restart of the test but the first on level 2. A count carried over from
    // level 1 would bring the offer back here.
    Hub::Restart.Raise();
    EXPECT_FALSE(skip->OfferPending()) << "restarts count per level";
}

}  // namespace
