#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UiSystem.h"

using namespace hop;

namespace {

std::vector<std::string> g_log;

std::string Fmt(const char* kind, const Component* c, Vec2 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s.%s(%g,%g)", c->GetGameObject()->Name().c_str(), kind, v.x, v.y);
    return buf;
}

// Logs down/up/click with the position and drag with the delta.
class Recorder : public Component, public PointerHandler {
public:
    HOP_COMPONENT(Recorder)
    void OnPointerDown(const PointerEventData& e) override { g_log.push_back(Fmt("down", this, e.position)); }
    void OnDrag(const PointerEventData& e) override { g_log.push_back(Fmt("drag", this, e.delta)); }
    void OnPointerUp(const PointerEventData& e) override { g_log.push_back(Fmt("up", this, e.position)); }
    void OnPointerClick(const PointerEventData& e) override { g_log.push_back(Fmt("click", this, e.position)); }
};

using Log = std::vector<std::string>;

// A: 200 x 200 at the centre; B: 200 x 200 at (540, 1460); both with a Recorder.
class RoutingTest : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        g_log.clear();
        canvas = NewCanvas("Canvas");
        a = NewImage("A", canvas, {}, {200, 200})->GetGameObject();
        b = NewImage("B", canvas, {0, 500}, {200, 200})->GetGameObject();
        a->AddComponent<Recorder>();
        b->AddComponent<Recorder>();
    }
    GameObject* canvas = nullptr;
    GameObject* a = nullptr;
    GameObject* b = nullptr;
};

TEST_F(RoutingTest, DragAndReleaseGoToThePressedElementAfterThePointerLeavesIt) {
    Down({540, 960});
    Frame();
    MoveTo({540, 900});
    Frame();
    MoveTo({540, 900});  // no movement: a zero delta
    Frame();
    MoveTo({540, 1460});  // over B now
    Frame();
    Up({540, 1470});
    Frame();
    EXPECT_EQ(g_log, (Log{"A.down(540,960)", "A.drag(0,-60)", "A.drag(0,0)", "A.drag(0,560)", "A.up(540,1470)"}));
    EXPECT_EQ(UiSystem::Instance().PressedHandler(), nullptr);
}

TEST_F(RoutingTest, ClickOnlyWhenReleasedOverThePressedElement) {
    Down({540, 960});
    Up({600, 1000});  // same frame, still over A
    Frame();
    Down({540, 960});
    MoveTo({540, 0});  // away and back within the frame: one drag, to where the pointer ends
    MoveTo({560, 980});
    Up({560, 980});
    Frame();
    EXPECT_EQ(g_log, (Log{"A.down(540,960)", "A.up(600,1000)", "A.click(600,1000)", "A.down(540,960)", "A.drag(20,20)",
                          "A.up(560,980)", "A.click(560,980)"}));
}

TEST_F(RoutingTest, PressOnNothingGoesNowhereAndTheGestureStaysOwnerless) {
    Down({100, 100});
    Frame();
    MoveTo({540, 960});  // onto A while held
    Up({540, 960});
    Frame();
    EXPECT_TRUE(g_log.empty());
}

TEST_F(RoutingTest, TargetWithoutHandlerSwallowsThePressAndChildTargetsBubbleToTheirHandler) {
    // A child image of A without its own handler: A takes the press.
    NewImage("Icon", a, {}, {50, 50});
    Down({540, 960});
    Up({540, 960});
    Frame();
    EXPECT_EQ(g_log, (Log{"A.down(540,960)", "A.up(540,960)", "A.click(540,960)"}));

    // A blocker over everything with no handler above it.
    g_log.clear();
    NewFullImage("Blocker", canvas);
    Down({540, 960});
    Up({540, 960});
    Frame();
    EXPECT_TRUE(g_log.empty());
}

TEST_F(RoutingTest, DisabledOrInactiveHandlersTakeNothing) {
    a->GetComponent<Recorder>()->SetEnabled(false);
    Down({540, 960});
    Up({540, 960});
    Frame();
    // B's handler is on an inactive parent's child: nothing either.
    GameObject* holder = NewRect("Holder", canvas, {0, 500}, {200, 200});
    b->GetTransform().SetParent(&holder->GetTransform(), false);
    holder->SetActive(false);
    Down({540, 1460});
    Up({540, 1460});
    Frame();
    EXPECT_TRUE(g_log.empty());
}

TEST_F(RoutingTest, HandlerSwitchedOffOrRemovedMidGestureGetsNothingMore) {
    Down({540, 960});
    Frame();
    a->GetComponent<Recorder>()->SetEnabled(false);
    MoveTo({540, 950});
    Frame();
    a->GetComponent<Recorder>()->SetEnabled(true);
    MoveTo({540, 940});  // the delta is still measured from the previous event
    Frame();
    Destroy(a);
    MoveTo({540, 930});
    Up({540, 930});
    Frame();
    EXPECT_EQ(g_log, (Log{"A.down(540,960)", "A.drag(0,-10)"}));
}

TEST_F(RoutingTest, ReleaseOverAnotherHandlerClicksNobody) {
    Down({540, 960});
    MoveTo({540, 1460});
    Up({540, 1460});
    Frame();
    EXPECT_EQ(g_log, (Log{"A.down(540,960)", "A.drag(0,500)", "A.up(540,1460)"}));
}

}  // namespace
