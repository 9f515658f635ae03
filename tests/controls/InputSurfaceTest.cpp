/*
 * Sends pointer events through the real input queue and UI templates and checks what the control
 * panel passes on. Input::Push queues an event, Engine::Frame delivers it to the topmost graphic
 * under the pointer, and the panel raises PointerDown, Drag or PointerUp, which a Recorder writes
 * down in order. A second fixture adds the screens and a ball, so that the lobby lies over the
 * panel. The three lists are static and outlive a test, so every subscription has to be taken
 * back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ball/Player.h"
#include "controls/ControlPanel.h"
#include "controls/LobbyPanel.h"
#include "core/Hub.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Template.h"
#include "platform/ui/UiSystem.h"
#include "support/TestSupport.h"
#include "ui/ScreenManager.h"

using Root::Scripts::Hub;
using Root::Scripts::Character::Player;
using Root::Scripts::Character::State;
using Root::Scripts::Control::ControlPanel;
using Root::Scripts::Control::LobbyPanel;

namespace {

// What the three lists delivered, in order, with the ball's state at each press.
struct Recorder {
    std::vector<std::string> calls;
    // One entry for each "drag" in calls; stateAtPress likewise has one for each "down".
    std::vector<hop::Vec2> deltas;
    std::vector<State> stateAtPress;

    // The lists call a plain function with a context pointer, so the handlers are static and get
    // the recorder back from r.
    static void Down(void* r) {
        auto* self = static_cast<Recorder*>(r);
        self->calls.push_back("down");
        Player* p = Player::Instance();
        // The base fixture has no ball, so presses there are recorded as Undefined.
        self->stateAtPress.push_back(p ? p->CurrentState() : State::Undefined);
    }
    static void Drag(void* r, hop::Vec2 d) {
        static_cast<Recorder*>(r)->calls.push_back("drag");
        static_cast<Recorder*>(r)->deltas.push_back(d);
    }
    static void Up(void* r) { static_cast<Recorder*>(r)->calls.push_back("up"); }
};

class InputSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        hoptest::LoadEmptyScene(dir_);
        hop::Resources::SetRoot(HOPLINE_ASSETS_DIR);
        panelObj_ = hop::Instantiate(hop::Resources::Load<hop::Template>("templates/ui/ControlPanel"));
        ASSERT_TRUE(panelObj_);
        panel_ = ControlPanel::Instance();
        ASSERT_TRUE(panel_);
        ControlPanel::PointerDown.Subscribe(&Recorder::Down, &rec_);
        ControlPanel::Drag.Subscribe(&Recorder::Drag, &rec_);
        ControlPanel::PointerUp.Subscribe(&Recorder::Up, &rec_);
    }
    void TearDown() override {
        // The lists would otherwise keep a pointer to rec_, which dies with the fixture.
        ControlPanel::PointerDown.Unsubscribe(&Recorder::Down, &rec_);
        ControlPanel::Drag.Unsubscribe(&Recorder::Drag, &rec_);
        ControlPanel::PointerUp.Unsubscribe(&Recorder::Up, &rec_);
        // A pointer still held would carry over into the next test. The Up ends the hold, and
        // clearing the queue then keeps that event from being delivered.
        if (hop::Input::PointerHeld()) hop::Input::Push({hop::PointerType::Up, {}});
        hop::Input::ClearEvents();
        hop::Engine::Reset();
    }
    // One event per frame, so moves sent this way are not merged with each other.
    void Push(hop::PointerType type, hop::Vec2 p) {
        hop::Input::Push({type, p});
        hop::Engine::Frame(1.0f / 60.0f);
    }

    hoptest::TempDir dir_;
    hop::GameObject* panelObj_ = nullptr;
    ControlPanel* panel_ = nullptr;
    Recorder rec_;
};

TEST_F(InputSurfaceTest, PressDragReleaseReachTheListsWithDeltasFromTheLastEvent) {
    Push(hop::PointerType::Down, {500, 900});
    Push(hop::PointerType::Move, {500, 900});
    Push(hop::PointerType::Move, {520, 860});
    Push(hop::PointerType::Move, {530, 700});
    // The release is far from the last move and still raises only "up": its position makes no
    // further drag.
    Push(hop::PointerType::Up, {10, 10});
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"down", "drag", "drag", "drag", "up"}));
    ASSERT_EQ(rec_.deltas.size(), 3u);
    EXPECT_EQ(rec_.deltas[0], hop::Vec2(0, 0)) << "no movement since the press";
    EXPECT_EQ(rec_.deltas[1], hop::Vec2(20, -40));
    EXPECT_EQ(rec_.deltas[2], hop::Vec2(10, -160)) << "measured from the previous drag, not the press";
}

// However many motion events a frame brings, the panel hears one drag a frame, from the last drag.
TEST_F(InputSurfaceTest, TheMovesOfAFrameMakeOneDragAndPressAndReleaseStayAroundIt) {
    auto frame = [](std::initializer_list<hop::PointerEvent> events) {
        for (const hop::PointerEvent& e : events) hop::Input::Push(e);
        hop::Engine::Frame(1.0f / 60.0f);
    };
    using T = hop::PointerType;
    // The two moves merge into one drag to the last place: (510, 880) - (500, 900) = (10, -20).
    frame({{T::Down, {500, 900}}, {T::Move, {505, 890}}, {T::Move, {510, 880}}});
    frame({{T::Move, {530, 860}}, {T::Move, {510, 880}}});  // away and back: at the last drag's place
    // The three moves make one drag of (520, 700) - (510, 880) = (10, -180), raised before the
    // release. The new press starts the measuring afresh, so the last move gives (90, 120) - (100,
    // 100) = (-10, 20).
    frame({{T::Move, {520, 800}},
           {T::Move, {520, 760}},
           {T::Move, {520, 700}},
           {T::Up, {520, 700}},
           {T::Down, {100, 100}},
           {T::Move, {90, 120}}});
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"down", "drag", "drag", "drag", "up", "down", "drag"}));
    EXPECT_EQ(rec_.deltas, (std::vector<hop::Vec2>{{10, -20}, {0, 0}, {10, -180}, {-10, 20}}))
        << "from the press, then each from the drag before it";
    // After seven calls so far, the empty frame adds none and the release makes the eighth.
    frame({});
    frame({{T::Up, {90, 120}}});
    EXPECT_EQ(rec_.calls.size(), 8u) << "a frame without moves raises no drag";
}

// Control is switched off in the middle of a gesture. The move is swallowed, but the release still
// arrives, so a listener that heard the press also hears its end.
TEST_F(InputSurfaceTest, WhileDisabledOnlyReleasesGetThroughAndThePanelStopsCatchingPresses) {
    Push(hop::PointerType::Down, {100, 100});
    Hub::DisableControl.Raise();
    Push(hop::PointerType::Move, {150, 150});
    Push(hop::PointerType::Up, {150, 150});
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(hop::UiSystem::Instance().Raycast({540, 960}), nullptr) << "the panel's image is off";

    // Calls that come in anyway (as from the lobby) are refused and leave the last position alone.
    panel_->OnPointerDown({{300, 300}, {}, {300, 300}});
    Hub::EnableControl.Raise();
    // (110, 90) - (100, 100) = (10, -10). Had the refused press at (300, 300) been stored, this
    // would be (-190, -210).
    panel_->OnDrag({{110, 90}, {}, {}});
    EXPECT_EQ(rec_.deltas, (std::vector<hop::Vec2>{{10, -10}})) << "still measured from the press at (100, 100)";
}

TEST_F(InputSurfaceTest, ASecondPanelStaysInert) {
    hop::GameObject* second = hop::Instantiate(hop::Resources::Load<hop::Template>("templates/ui/ControlPanel"));
    ASSERT_TRUE(second);
    EXPECT_EQ(ControlPanel::Instance(), panel_);
    EXPECT_EQ(second->GetComponent<ControlPanel>(), nullptr) << "the newcomer removed its own component";
    Push(hop::PointerType::Down, {540, 960});
    Push(hop::PointerType::Up, {540, 960});
    EXPECT_TRUE(rec_.calls.empty()) << "the inert copy lies on top and raises nothing";
    // With the copy hidden, the same press reaches the first panel, which shows that only the
    // graphic on top had kept it away.
    second->SetActive(false);
    Push(hop::PointerType::Down, {540, 960});
    Push(hop::PointerType::Up, {540, 960});
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"down", "up"}));
}

// The real screens: the lobby's touch area lies over the panel while the lobby shows.
class LobbyTouchTest : public InputSurfaceTest {
protected:
    // Adds the screens and a bare Player without its template, enough to follow the state.
    // LevelLoaded comes last, once the screens and the ball are both there.
    void SetUp() override {
        InputSurfaceTest::SetUp();
        ASSERT_TRUE(hop::Instantiate(hop::Resources::Load<hop::Template>("templates/ui/Screens")));
        ball_ = hop::Engine::ActiveScene()->CreateObject("Ball")->AddComponent<Player>();
        ball_->Init();
        ball_->SetState(State::Init);
        Hub::LevelLoaded.Raise(1);
    }
    Player* ball_ = nullptr;
};

// One gesture has to do two things: start the level and already be the pull. It is followed from
// the lobby's touch area through the change of screens to its release, then a second press checks
// that the panel has taken over.
TEST_F(LobbyTouchTest, APressInTheLobbyIsThePullsStartAndStartsTheLevel) {
    hop::Graphic* hit = hop::UiSystem::Instance().Raycast({540, 700});
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->GetGameObject()->GetComponent<LobbyPanel>()) << "the lobby's touch area takes the press";

    Push(hop::PointerType::Down, {540, 700});
    EXPECT_EQ(ball_->CurrentState(), State::Start);
    EXPECT_EQ(rec_.stateAtPress, std::vector<State>{State::Init}) << "PointerDown is heard before the state changes";
    auto* screens = Root::Scripts::UI::ScreenManager::Instance();
    EXPECT_TRUE(screens->GetScreenByType(Root::Scripts::UI::ScreenType::InGameScreen)->IsShown());
    EXPECT_FALSE(screens->GetScreenByType(Root::Scripts::UI::ScreenType::LobbyScreen)->IsShown());

    // The same gesture goes on through the lobby panel although its screen is hidden now.
    Push(hop::PointerType::Move, {540, 640});
    // Let go 120 px further on, yet the only delta is the move's, 640 - 700 = -60.
    Push(hop::PointerType::Up, {540, 520});
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"down", "drag", "up"}));
    EXPECT_EQ(rec_.deltas, (std::vector<hop::Vec2>{{0, -60}}));

    // With the lobby gone, a press lands on the panel and does not start the level again.
    hit = hop::UiSystem::Instance().Raycast({540, 700});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->GetGameObject(), panelObj_);
    Push(hop::PointerType::Down, {540, 700});
    EXPECT_EQ(ball_->CurrentState(), State::Start);
    EXPECT_TRUE(screens->GetScreenByType(Root::Scripts::UI::ScreenType::InGameScreen)->IsShown())
        << "no second LevelStarted";
    // Three calls from the first gesture and the "down" of this press.
    EXPECT_EQ(rec_.calls.size(), 4u);
}

}  // namespace
