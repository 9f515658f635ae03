// The HUD on the real templates: counters, side buttons, the settings popup, praise words and the
// tutorial hand, driven through the hub and the pointer.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "controls/ControlPanel.h"
#include "controls/Tutorial.h"
#include "core/Hub.h"
#include "core/PlayerProfile.h"
#include "core/TimeManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Template.h"
#include "platform/services/Audio.h"
#include "platform/services/DebugPanel.h"
#include "platform/services/Haptics.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/TestSupport.h"
#include "ui/HudCounters.h"
#include "ui/PerfectWords.h"
#include "ui/ScreenManager.h"
#include "ui/SettingsPopUp.h"
#include "ui/SideButtons.h"

using namespace Root::Scripts;
using namespace Root::Scripts::UI;
using Root::Scripts::Control::Tutorial;

namespace {

// Sixty of these frames make one second, which is how the tests turn durations into frame counts.
constexpr float kFrame = 1.0f / 60.0f;

// Throws when the text does not start with a number, which fails the test too.
int Shown(const hop::Text* t) { return std::stoi(t->text); }

// The scene's UI as the game has it: control panel, screens, HUD and idle timer.
class HudTest : public ::testing::Test {
protected:
    // The order matters. LoadEmptyScene resets the engine and points resources at the temporary
    // folder, so the root is moved to the real assets after it and before the templates load. The
    // profile is given known values before the HUD is created, because the HUD reads it at
    // creation: the coin counter starts at 100.
    void SetUp() override {
        hoptest::LoadEmptyScene(dir_);
        hop::Resources::SetRoot(HOPLINE_ASSETS_DIR);
        PlayerProfile::Load();
        PlayerProfile::SetSoftCurrency(100);
        PlayerProfile::SetCurrentLevel(1);
        PlayerProfile::SetAudioEnabled(true);
        PlayerProfile::SetVibrationEnabled(true);
        // A template that cannot be created ends SetUp here; gtest then skips the test's body but
        // still runs TearDown.
        for (const char* t : {"templates/ui/ControlPanel", "templates/ui/Screens", "templates/ui/Hud"})
            ASSERT_TRUE(hop::Instantiate(hop::Resources::Load<hop::Template>(t))) << t;
        timer_ = scene()->CreateObject("TimeManager")->AddComponent<TimeManager>();
        // The counter's address is the subscription's context, so TearDown must unsubscribe with
        // the same pair before the fixture is gone, or a later raise would write to freed memory.
        ControlPanelEvents::PointerDown.Subscribe(&CountDown, &presses_);
    }
    void TearDown() override {
        ControlPanelEvents::PointerDown.Unsubscribe(&CountDown, &presses_);
        // The pointer state outlives a test, and the settings test ends with a press still held;
        // without this the next test would begin with the pointer down.
        if (hop::Input::PointerHeld()) hop::Input::Push({hop::PointerType::Up, {}});
        hop::Input::ClearEvents();
        hop::Engine::Reset();
    }
    static void CountDown(void* n) { ++*static_cast<int*>(n); }
    static hop::Scene* scene() { return hop::Engine::ActiveScene(); }
    template <class T>
    static T* Find() {
        return scene()->FindFirst<T>(true);
    }
    // The first object of that name anywhere in the scene, depth first.
    static hop::GameObject* Named(const std::string& name) {
        // Children are pushed in order and taken from the back, so among objects of the same name
        // the one under the last sibling is found first.
        std::vector<hop::GameObject*> stack;
        scene()->Roots(stack);
        while (!stack.empty()) {
            hop::GameObject* o = stack.back();
            stack.pop_back();
            if (o->Name() == name) return o;
            for (hop::Transform* c : o->GetTransform().Children()) stack.push_back(c->GetGameObject());
        }
        ADD_FAILURE() << "no object " << name;
        return nullptr;
    }
    static hop::Text* TextNamed(const std::string& name) { return Named(name)->GetComponent<hop::Text>(); }
    static hop::Vec2 Centre(const std::string& name) {
        return Named(name)->GetComponent<hop::RectTransform>()->ScreenRect().Center();
    }
    static void Frames(int n) { hoptest::RunFrames(n, kFrame); }
    // A frame runs after the press and another after the release, so the UI handles the two in
    // separate frames.
    static void Tap(hop::Vec2 p) {
        hop::Input::Push({hop::PointerType::Down, p});
        Frames(1);
        hop::Input::Push({hop::PointerType::Up, p});
        Frames(1);
    }

    hoptest::TempDir dir_;
    // Owned by the scene; the pointer is good until TearDown resets the engine.
    TimeManager* timer_ = nullptr;
    // Presses that got through to the control panel, as opposed to those a button or popup took.
    int presses_ = 0;
};

TEST_F(HudTest, CoinCounterCountsToEachNewBalanceFromTheNumberShown) {
    hop::Text* text = TextNamed("coinCounterText");
    ASSERT_EQ(text->text, "100") << "the balance when created";
    struct Case {
        const char* what;
        int32_t to;
        int halfWay;  // shown after 0.5 s of the default 1 s count (default ease OutQuad: 3/4 of the way)
    };
    // Three quarters of 27 is 20.25, so the way up shows about 120 (100 + 20.25) and the way down
    // about 107 (127 - 20.25). The second case starts where the first ended, and the tolerance of
    // 1 leaves room for rounding.
    const Case cases[] = {{"a reward of 27", 127, 120}, {"a balance going down", 100, 107}};
    for (const Case& c : cases) {
        const int from = Shown(text);
        PlayerProfile::SetSoftCurrency(c.to);
        // Thirty frames are 0.5 s, half of the count.
        Frames(30);
        EXPECT_NEAR(Shown(text), c.halfWay, 1) << c.what;
        Frames(30);
        EXPECT_EQ(Shown(text), c.to) << c.what << ": from " << from << " in 1 s";
    }

    // A second change half-way: the new count starts from the number on screen, not the old target.
    PlayerProfile::SetSoftCurrency(200);
    Frames(30);
    // From 100 towards 200 the count should stand near 175 here. Above 150 rules out a count at
    // even speed, and below 200 shows that it is still under way.
    const int midway = Shown(text);
    ASSERT_GT(midway, 150);
    ASSERT_LT(midway, 200);
    PlayerProfile::SetSoftCurrency(300);
    // One frame covers about 3.3 % of the way with OutQuad: from 175 to 300 that is about 4, so
    // about 179. A count starting from the old target would show about 203 and fail the upper
    // bound.
    Frames(1);
    EXPECT_GE(Shown(text), midway);
    EXPECT_LE(Shown(text), midway + 4) << "the count goes on from " << midway;
    // With the frame above this makes 61, just past the second count's 1 s and well past the end
    // of the first, which must not have written its 200 over the result.
    Frames(60);
    EXPECT_EQ(text->text, "300") << "the count started last ends last";
}

// The two numbers differ so that the text tells which one was used: 42 from the profile, not the 7
// carried by the event.
TEST_F(HudTest, LevelCounterShowsThePlayersLevelNotTheLoadedIndex) {
    PlayerProfile::SetCurrentLevel(42);
    Hub::LevelLoaded.Raise(7);
    EXPECT_EQ(TextNamed("levelCounterText")->text, "42");
}

TEST_F(HudTest, FrameRateReadoutShowsWhileTheDebugPanelIsOpen) {
    hop::Text* text = TextNamed("fpsText");
    hop::DebugPanel::SetVisible(true);
    Frames(2);
    EXPECT_TRUE(text->Enabled());
    const int fps = Shown(text);
    // 59 is accepted because a rate worked out in floating point can fall just under 60 and lose
    // its fraction.
    EXPECT_TRUE(fps == 60 || fps == 59) << fps << " at 1/60 s frames";
    hop::DebugPanel::SetVisible(false);
    Frames(1);
    // Whether the readout stays on with the panel closed depends on the build, so the expected
    // value is asked for instead of fixed.
    EXPECT_EQ(text->Enabled(), FPS::Wanted()) << "hidden again in a release build";
}

TEST_F(HudTest, CountersShowOnTheLobbyGameAndCompleteScreensOnly) {
    hop::Canvas* counters = Named("Counters")->GetComponent<hop::Canvas>();
    struct Step {
        void (*raise)();
        bool shown;
    };
    // The steps build on each other, since a raise acts on the screen the one before left. The
    // failed screen in the middle proves that the counters can go away and return, not merely that
    // they stay on.
    const Step steps[] = {
        {[] { Hub::LevelLoaded.Raise(1); }, true},
        {[] { Hub::LevelStarted.Raise(); }, true},
        {[] { Hub::ShowLevelFailedScreen.Raise(); }, false},
        {[] { Hub::Restart.Raise(); }, true},
        {[] { Hub::ShowLevelCompleteScreen.Raise(); }, true},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].raise();
        // No frame runs between the raise and this check, so the canvas has to be switched within
        // the event itself.
        EXPECT_EQ(counters->Enabled(), steps[i].shown) << "step " << i;
    }
}

TEST_F(HudTest, SideButtonSlidesReverseFromWhereTheyAre) {
    auto* move = Named("settingsBtn")->GetComponent<MoveAnimation>();
    hop::RectTransform* rt = move->Rect();
    ASSERT_EQ(rt->AnchoredPosition(), move->hidePos) << "out of view before the first lobby";
    Hub::LevelLoaded.Raise(1);
    // One second is enough for the slide to finish.
    Frames(60);
    EXPECT_EQ(rt->AnchoredPosition(), move->showPos);

    // A show or hide interrupted after a few frames turns back from that point, without a jump.
    for (int interruptAfter : {3, 9, 15}) {
        // The three interruptions catch the hide early, later and later still. The strict bounds
        // below make sure the button is really between its two ends when the direction changes;
        // otherwise the test would prove nothing about turning back.
        Hub::LevelStarted.Raise();  // hide
        Frames(interruptAfter);
        const float at = rt->AnchoredPosition().x;
        EXPECT_LT(at, move->showPos.x);
        EXPECT_GT(at, move->hidePos.x);
        Hub::Restart.Raise();  // lobby again: show
        float last = at;
        for (int f = 0; f < 30; ++f) {
            Frames(1);
            const float x = rt->AnchoredPosition().x;
            // A restart from the hidden place would make x fall and fail here, while a leap ahead
            // to the shown place would break the limit of 40 per frame.
            EXPECT_GE(x, last) << "after " << interruptAfter << " frames: moves back towards the edge";
            EXPECT_LT(x - last, 40) << "no jump";
            last = x;
        }
        // Ending at the shown place also gives the next round the same starting point.
        EXPECT_EQ(rt->AnchoredPosition(), move->showPos);
    }
}

TEST_F(HudTest, SettingsPopUpTogglesAndSwallowsEveryOtherTouch) {
    Hub::LevelLoaded.Raise(1);
    // The side buttons start out of view, so they are given time to slide in before Centre reads
    // where to tap.
    Frames(30);
    auto* popUp = Find<SettingsPopUp>();
    ASSERT_FALSE(popUp->IsShown());
    Tap(Centre("skinBtn"));
    EXPECT_FALSE(popUp->IsShown()) << "the skin button does nothing";
    Tap(Centre("settingsBtn"));
    ASSERT_TRUE(popUp->IsShown());
    EXPECT_EQ(presses_, 0) << "side buttons take their own presses";

    // Outside the buttons: no pull, no start, no idle timer.
    for (hop::Vec2 p : {hop::Vec2{540, 300}, hop::Vec2{540, 960}, hop::Vec2{100, 1800}}) {
        // With the popup open a press on these points must stop at it. Three signs are checked
        // afterwards: no press was counted, the idle timer did not start and the lobby is still
        // the screen shown.
        hop::Input::Push({hop::PointerType::Down, p});
        Frames(1);
        hop::Input::Push({hop::PointerType::Up, p});
        Frames(1);
    }
    EXPECT_EQ(presses_, 0);
    EXPECT_FALSE(timer_->Counting());
    EXPECT_TRUE(ScreenManager::Instance()->GetScreenByType(ScreenType::LobbyScreen)->IsShown());

    int audioRaises = 0;
    // Kept in a variable so that Unsubscribe gets the same function as Subscribe did.
    auto count = [](void* n, bool) { ++*static_cast<int*>(n); };
    Hub::AudioValueChanged.Subscribe(count, &audioRaises);
    struct Toggle {
        const char* button;
        const char* label;
    };
    // SetUp turned both settings on, so the first tap on either button must read "off".
    for (const Toggle& t : {Toggle{"audioBtn", "audioText"}, Toggle{"vibrationBtn", "vibrationText"}}) {
        Tap(Centre(t.button));
        EXPECT_EQ(TextNamed(t.label)->text, "off") << t.button;
    }
    // A label alone would prove little; these lines check that the change also reached the sound
    // and haptics services and the stored profile.
    EXPECT_EQ(hop::Audio::Volume(), 0.0f);
    EXPECT_FALSE(hop::Haptics::Enabled());
    EXPECT_FALSE(PlayerProfile::AudioEnabled());
    EXPECT_FALSE(PlayerProfile::VibrationEnabled());
    Tap(Centre("audioBtn"));
    EXPECT_EQ(TextNamed("audioText")->text, "on");
    EXPECT_EQ(hop::Audio::Volume(), 1.0f);
    // The audio button was tapped off and on again. The vibration tap in between must not be
    // announced as an audio change, or the count would be 3.
    EXPECT_EQ(audioRaises, 2) << "two taps, two announcements";
    Hub::AudioValueChanged.Unsubscribe(count, &audioRaises);

    // A change made elsewhere reaches the labels.
    PlayerProfile::SetVibrationEnabled(true);
    // The label is read with no frame in between, so it must follow the profile's change directly.
    EXPECT_EQ(TextNamed("vibrationText")->text, "on");

    Tap(Centre("closeBtn"));
    EXPECT_FALSE(popUp->IsShown());
    // This press is left held on purpose of the check alone; TearDown releases it. The count was 0
    // up to here, so 1 means that precisely this press got through.
    hop::Input::Push({hop::PointerType::Down, {540, 700}});
    Frames(1);
    EXPECT_EQ(presses_, 1) << "closed, the lobby takes presses again";
}

TEST_F(HudTest, TutorialHandOnTheFirstThreeLevelsAndAfterIdling) {
    auto* tutorial = Find<Tutorial>();
    hop::GameObject* hand = tutorial->root.Get();
    ASSERT_FALSE(hand->ActiveSelf());
    struct Step {
        const char* what;
        void (*act)();
        bool shown;
    };
    // The order matters here too. Level 3 is loaded a second time so that the hand is showing when
    // level 4 has to hide it, and the idle steps then run on level 4, where loading does not bring
    // the hand up. The limit is exclusive: 10 s of idling is not enough, 10.01 s is.
    const Step steps[] = {
        {"level 1 loaded", [] { Hub::LevelLoaded.Raise(1); }, true},
        {"level started", [] { Hub::LevelStarted.Raise(); }, false},
        {"level 3 loaded", [] { Hub::LevelLoaded.Raise(3); }, true},
        {"a press", [] { ControlPanelEvents::PointerDown.Raise(); }, false},
        {"a press while hidden", [] { ControlPanelEvents::PointerDown.Raise(); }, false},
        {"level 3 loaded", [] { Hub::LevelLoaded.Raise(3); }, true},
        {"level 4 loaded", [] { Hub::LevelLoaded.Raise(4); }, false},
        {"idle exactly the limit", [] { Hub::SleepTime.Raise(10.0f); }, false},
        {"idle beyond the limit", [] { Hub::SleepTime.Raise(10.01f); }, true},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(hand->ActiveSelf(), s.shown) << s.what;
        // The component's own idea of being active must agree with the object that is seen.
        EXPECT_EQ(tutorial->Active(), s.shown) << s.what;
    }

    // Shown, the finger runs the path; another launch does not restart it.
    hop::RectTransform* finger = tutorial->finger.Get();
    // The first two points of the path are the start and the end of the pull; y falls along the
    // way.
    const hop::Vec2 start = tutorial->rectTransforms.front()->AnchoredPosition();
    const hop::Vec2 pulled = tutorial->rectTransforms[1]->AnchoredPosition();
    Frames(30);
    const hop::Vec2 mid = finger->AnchoredPosition();
    EXPECT_LT(mid.y, start.y);
    EXPECT_GT(mid.y, pulled.y) << "half-way down the pull";
    // The finger is still moving down, so going on keeps y at or below mid, while a restart would
    // lift it back towards the start.
    Hub::SleepTime.Raise(20.0f);
    Frames(1);
    EXPECT_LE(finger->AnchoredPosition().y, mid.y) << "not back at the start";
}

TEST_F(HudTest, TutorialHandAppearsOnAnyLevelAfterTheIdleTime) {
    auto* tutorial = Find<Tutorial>();
    Hub::LevelLoaded.Raise(4);
    // The press comes first so that there is a release for the timer to count from.
    ControlPanelEvents::PointerDown.Raise();
    ControlPanelEvents::PointerUp.Raise();  // the idle timer counts from the release
    // For a limit of 10 s this runs 598 frames, then 4 more to reach 602. The margin of two frames
    // on either side keeps rounding in the summed frame times from deciding the result.
    Frames(static_cast<int>(tutorial->sleepSecondsToShow * 60) - 2);
    EXPECT_FALSE(tutorial->Active());
    Frames(4);
    EXPECT_TRUE(tutorial->Active());
    ControlPanelEvents::PointerDown.Raise();
    EXPECT_FALSE(tutorial->Active());
}

// Praise words on a bare component: the choice rule and the show/hide timing.
class PraiseTest : public ::testing::Test {
protected:
    // Puts together by hand the parts a template would supply: a canvas, switched off to begin
    // with, and an image on a child object whose scale the tests read. The scene owns these
    // components, so words_ is not to be used after TearDown.
    void SetUp() override {
        hoptest::LoadEmptyScene(dir_);
        hop::GameObject* obj = hop::Engine::ActiveScene()->CreateObject("Praise");
        words_ = obj->AddComponent<PerfectWords>();
        words_->canvas = obj->AddComponent<hop::Canvas>();
        words_->canvas->SetEnabled(false);
        hop::GameObject* img = hop::Engine::ActiveScene()->CreateObject("Word", &obj->GetTransform());
        img->AddComponent<hop::RectTransform>();
        words_->image = img->AddComponent<hop::Image>();
    }
    void TearDown() override { hop::Engine::Reset(); }
    // Replaces the list alone; what the component remembers of earlier picks is not cleared here.
    // The entries have no picture, since the tests go by the text.
    void Words(std::initializer_list<const char*> texts) {
        words_->words.clear();
        for (const char* t : texts) words_->words.push_back({t, nullptr});
    }
    std::string Choose() { return words_->ChooseWord()->text; }

    hoptest::TempDir dir_;
    PerfectWords* words_ = nullptr;
};

TEST_F(PraiseTest, ANewWordIsNeverOneOfTheLastTwo) {
    // With three words the two last shown leave one: after A, B comes C; after B, C comes A.
    Words({"A", "B", "C"});
    for (uint32_t seed : {1u, 2u, 9u}) {
        hop::Random::InitState(seed);
        // A braced list is evaluated from left to right, so these are the first and second picks
        // in that order.
        std::vector<std::string> seq = {Choose(), Choose()};
        for (int i = 0; i < 30; ++i) {
            std::set<std::string> left = {"A", "B", "C"};
            left.erase(seq[seq.size() - 1]);
            left.erase(seq[seq.size() - 2]);
            // Fails if the last two picks were the same word, since two of the three would then be
            // left.
            ASSERT_EQ(left.size(), 1u);
            seq.push_back(Choose());
            EXPECT_EQ(seq.back(), *left.begin()) << "seed " << seed << ", pick " << seq.size();
        }
    }

    // Over many picks from six words: always different from both words before; every word comes up.
    Words({"Nice", "Great", "Super", "Awesome", "Perfect", "Cool"});
    // With six words the next pick is no longer forced, so this part tests the rule where there is
    // a real choice.
    hop::Random::InitState(3);
    std::vector<std::string> seq;
    std::set<std::string> seen;
    for (int i = 0; i < 300; ++i) {
        seq.push_back(Choose());
        seen.insert(seq.back());
        // The first pick has nothing before it and the second just one, hence the two guards.
        if (i >= 1) {
            EXPECT_NE(seq[i], seq[i - 1]);
        }
        if (i >= 2) {
            EXPECT_NE(seq[i], seq[i - 2]);
        }
    }
    // A choice that kept to a few words could still pass the checks above; this one demands that
    // the six all turn up within 300 picks.
    EXPECT_EQ(seen.size(), 6u);
}

TEST_F(PraiseTest, EntriesWithTheSameTextCountAsOneWord) {
    // Four entries but three texts: a rule that compared entries instead of texts could show the
    // two A's one after the other.
    Words({"A", "A", "B", "C"});
    hop::Random::InitState(5);
    for (int i = 0; i < 100; ++i) {
        // The three are initialised from left to right, so they are consecutive picks.
        const std::string a = Choose(), b = Choose(), c = Choose();
        EXPECT_NE(a, b);
        EXPECT_NE(b, c);
        EXPECT_NE(a, c);
    }
    // Two words can both be among the last two shown, which leaves nothing to choose from; a word
    // must come back even then.
    Words({"A", "B"});
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(words_->ChooseWord()) << "too few words: any word may come";
}

TEST_F(PraiseTest, GrowsByTheRateHoldsForItsLifetimeAndIgnoresRequestsMeanwhile) {
    Words({"A", "B", "C"});
    words_->appearanceRate = 20;  // grows in 0.5 s
    words_->lifetime = 1;
    words_->targetScale = 1;
    hop::Transform& t = words_->image->GetTransform();
    // The word is picked and noted during the raise, but its scale stays 0 until a frame has run.
    PerfectWords::TryToShow.Raise();
    ASSERT_EQ(words_->PrevWords().size(), 1u);
    EXPECT_EQ(t.LocalScale().x, 0.0f);
    hoptest::RunFrames(1, kFrame);
    EXPECT_TRUE(words_->IsActive());
    EXPECT_TRUE(words_->canvas->Enabled()) << "on from the growth's first update";
    PerfectWords::TryToShow.Raise();
    // A second pick would have made the list of previous words longer, so its size shows that the
    // request had no effect.
    EXPECT_EQ(words_->PrevWords().size(), 1u) << "a request while shown is ignored";
    // Together with the first frame this makes 30, which is the 0.5 s of growth.
    hoptest::RunFrames(29, kFrame);
    EXPECT_FLOAT_EQ(t.LocalScale().x, 1.0f) << "full size after 0.5 s";
    // Frame 88 is two short of the end, which is due at 90: 30 frames of growth and 60 of
    // lifetime.
    hoptest::RunFrames(58, kFrame);
    EXPECT_TRUE(words_->canvas->Enabled());
    // Frame 91 is one past the end, so the word must be gone.
    hoptest::RunFrames(3, kFrame);
    EXPECT_FALSE(words_->canvas->Enabled()) << "hidden 1 s after reaching full size";
    EXPECT_FALSE(words_->IsActive());
}

}  // namespace
