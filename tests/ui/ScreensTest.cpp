/*
 * Drives the screens through hub events and checks which canvases are on afterwards. The fixture
 * instantiates the real Screens template into an empty scene for each test and finds the manager
 * through its static instance; one test replaces that template with a hand-built set of screens.
 * The other tests cover the timed blocker, the backdrop toggle and the path of a click from a
 * platform button to a derived handler. Events act inside the raise, so frames are run just for
 * the delay.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Hub.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Template.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/TestSupport.h"
#include "ui/BackgroundUI.h"
#include "ui/BaseButton.h"
#include "ui/ScreenManager.h"
#include "ui/Screens.h"

using Root::Scripts::Hub;
using namespace Root::Scripts::UI;

namespace {

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        hoptest::LoadEmptyScene(dir_);
        hop::Resources::SetRoot(HOPLINE_ASSETS_DIR);
        root_ = hop::Instantiate(hop::Resources::Load<hop::Template>("templates/ui/Screens"));
        ASSERT_TRUE(root_);
        manager_ = ScreenManager::Instance();
        ASSERT_TRUE(manager_);
    }
    void TearDown() override { hop::Engine::Reset(); }

    // The types whose canvases are on.
    std::vector<ScreenType> Shown() const {
        // Follows the manager's list, so comparing with a one-element vector checks both that the
        // screen is on and that the others are off.
        std::vector<ScreenType> out;
        for (const auto& s : manager_->BaseScreenList())
            if (s->IsShown()) out.push_back(s->ScreenType());
        return out;
    }
    bool LogoShown() const {
        auto* lobby = static_cast<LobbyScreen*>(manager_->GetScreenByType(ScreenType::LobbyScreen));
        return lobby->logo->root->ActiveSelf();
    }
    // Looked up from the root on each call, so it is valid only while the template's root exists.
    hop::GameObject* Backdrop() const { return root_->GetComponentInChildren<BackgroundUI>()->background.Get(); }

    hoptest::TempDir dir_;
    hop::GameObject* root_ = nullptr;
    ScreenManager* manager_ = nullptr;
};

TEST_F(ScreensTest, EachHubEventLeavesExactlyItsScreenShown) {
    ASSERT_EQ(manager_->BaseScreenList().size(), 4u);
    EXPECT_TRUE(Shown().empty()) << "nothing shows before the first level is built";

    struct Step {
        const char* what;
        void (*raise)();
        ScreenType shown;
        bool logo;
    };
    // The steps share one manager and build on each other, so their order matters. Only the first
    // lobby has the logo; the lobbies after Restart and after the second LevelLoaded come without
    // it.
    const Step steps[] = {
        {"LevelLoaded", [] { Hub::LevelLoaded.Raise(1); }, ScreenType::LobbyScreen, true},
        {"LevelStarted", [] { Hub::LevelStarted.Raise(); }, ScreenType::InGameScreen, false},
        {"ShowLevelFailedScreen", [] { Hub::ShowLevelFailedScreen.Raise(); }, ScreenType::LevelFailedScreen, false},
        {"Restart", [] { Hub::Restart.Raise(); }, ScreenType::LobbyScreen, false},
        {"LevelStarted", [] { Hub::LevelStarted.Raise(); }, ScreenType::InGameScreen, false},
        {"ShowLevelCompleteScreen", [] { Hub::ShowLevelCompleteScreen.Raise(); }, ScreenType::LevelCompleteScreen,
         false},
        {"LevelLoaded", [] { Hub::LevelLoaded.Raise(2); }, ScreenType::LobbyScreen, false},
    };
    for (const Step& s : steps) {
        s.raise();
        EXPECT_EQ(Shown(), std::vector<ScreenType>{s.shown}) << s.what;
        // The logo belongs to the lobby, so its column counts for lobby rows alone.
        if (s.shown == ScreenType::LobbyScreen) {
            EXPECT_EQ(LogoShown(), s.logo) << s.what << ": the logo shows on the first lobby of a run only";
        }
    }
}

TEST_F(ScreensTest, OnlyTheFirstScreenOfATypeIsShownAndBothAreHidden) {
    // The template's own manager has to go first, so that the one added below becomes the
    // instance; the assertion after it checks this.
    hop::Destroy(root_);
    hop::Scene* scene = hop::Engine::ActiveScene();
    hop::GameObject* top = scene->CreateObject("Screens2");
    top->AddComponent<hop::Canvas>();
    // The tag is a null pointer that is never followed: it only carries the type, from which the
    // lambda picks the component to add.
    auto screen = [&](const char* name, auto* tag, ScreenType type) {
        hop::GameObject* o = scene->CreateObject(name, &top->GetTransform());
        auto* s = o->AddComponent<std::remove_pointer_t<decltype(tag)>>();
        s->root = o->AddComponent<hop::Canvas>();
        s->screenType = type;
        return s;
    };
    LobbyScreen* first = screen("LobbyA", static_cast<LobbyScreen*>(nullptr), ScreenType::LobbyScreen);
    LobbyScreen* second = screen("LobbyB", static_cast<LobbyScreen*>(nullptr), ScreenType::LobbyScreen);
    screen("Game", static_cast<InGameScreen*>(nullptr), ScreenType::InGameScreen);
    // Added last, when the three screens already exist under the top object with their root and
    // type set.
    auto* manager = top->AddComponent<ScreenManager>();
    ASSERT_EQ(ScreenManager::Instance(), manager);

    Hub::LevelLoaded.Raise(1);
    // Of two screens with the same type, the lookup gives the one created first.
    EXPECT_EQ(manager->GetScreenByType(ScreenType::LobbyScreen), first);
    EXPECT_TRUE(first->IsShown());
    EXPECT_FALSE(second->IsShown()) << "hidden by the switch, never initialised";
    // Shown by hand, behind the manager's back. The next switch must hide it as well, so hiding
    // has to reach duplicates and not just the screen that the lookup returns.
    second->Show();
    Hub::LevelStarted.Raise();
    EXPECT_FALSE(first->IsShown());
    EXPECT_FALSE(second->IsShown());
}

TEST_F(ScreensTest, DelayHoldsTheBlockerForTheFramesThatFirstReachTheDuration) {
    BaseScreen* screen = manager_->GetScreenByType(ScreenType::LevelCompleteScreen);
    hop::GameObject* blocker = screen->blockerObj.Get();
    ASSERT_TRUE(blocker);
    int done = 0;

    screen->StartRoutine(screen->Delay(0, [&] { ++done; }));
    // No frame has run yet, so the callback came from within StartRoutine and the blocker is
    // already off again.
    EXPECT_EQ(done, 1) << "a zero delay completes inside the call";
    EXPECT_FALSE(blocker->ActiveSelf());
    EXPECT_FALSE(screen->IsBlockedFromBlockerNow());

    // Makes 0.2 s the current frame's time, which the delay started next subtracts at once.
    hoptest::RunFrames(1, 0.2f);
    screen->StartRoutine(screen->Delay(0.5f, [&] { ++done; }));  // 0.5 - 0.2 (this frame) = 0.3 left
    EXPECT_TRUE(blocker->ActiveSelf());
    EXPECT_TRUE(screen->IsBlockedFromBlockerNow());
    hoptest::RunFrames(2, 0.2f);  // 0.1, then -0.1
    // The remaining time is already below zero, but the callback waits for the following frame. A
    // 0.5 s delay at 0.2 s per frame thus ends on the third frame after its start.
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(blocker->ActiveSelf());
    hoptest::RunFrames(1, 0.2f);
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(blocker->ActiveSelf());
    EXPECT_FALSE(screen->IsBlockedFromBlockerNow());
}

TEST_F(ScreensTest, BackdropFollowsTheHubToggle) {
    ASSERT_TRUE(Backdrop());
    EXPECT_FALSE(Backdrop()->ActiveSelf());
    Hub::ToggleBackgroundForUI.Raise(true);
    EXPECT_TRUE(Backdrop()->ActiveSelf());
    Hub::ToggleBackgroundForUI.Raise(false);
    EXPECT_FALSE(Backdrop()->ActiveSelf());
}

// Counts the calls that arrive at the overridden handler, to show that the base class passes
// clicks on.
class CountingButton final : public BaseButton {
public:
    HOP_COMPONENT(CountingButton)
    void OnBtnClick() override { ++clicks; }
    int clicks = 0;
};

TEST_F(ScreensTest, ButtonClicksReachTheDerivedHandlerWhileEnabled) {
    hop::GameObject* obj = hop::Engine::ActiveScene()->CreateObject("Side");
    hop::GameObject* child = hop::Engine::ActiveScene()->CreateObject("Btn", &obj->GetTransform());
    // The platform button sits on the child and must exist before the handler is added to the
    // parent: the click below is raised without a frame in between, so the listening is set up by
    // then.
    auto* button = child->AddComponent<hop::Button>();
    auto* side = obj->AddComponent<CountingButton>();
    button->OnClick.Raise();
    EXPECT_EQ(side->clicks, 1) << "the button below was found and listened to";
    // Disabling the handler stops the clicks although the platform button itself still raises
    // them.
    side->SetEnabled(false);
    button->OnClick.Raise();
    EXPECT_EQ(side->clicks, 1);
}

}  // namespace
