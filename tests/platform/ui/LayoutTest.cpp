/*
 * Checks where rectangles end up on screen. The table tests RectTransform::LayoutIn alone, as
 * plain arithmetic on one parent rectangle. The fixture tests then build real parent chains and
 * check what is added on top: scale about pivots, objects without a RectTransform, the root
 * canvas, and the conversion between screen and world through the camera. The expected numbers
 * rest on a reference screen of 1080 x 1920 with its origin at the bottom left.
 */
#include "UiFixture.h"
#include "platform/engine/Transform.h"
#include "platform/graphics/Camera.h"
#include "platform/ui/UiSystem.h"

using namespace hop;

namespace {

struct LayoutCase {
    const char* what;
    // The anchors are fractions of the parent. sizeDelta is added to the span between them, so it
    // is the whole size when they coincide and a margin when they are apart.
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    UiRect expected;
};

// Parent rectangle: 200 x 100 at (100, 50).
const UiRect kParent{{100, 50}, {300, 150}};

// In the last case the anchors span x from 100 + 0.25 x 200 = 150 to 250 and y from 100 to 150;
// sizeDelta adds nothing, and the position shifts the result by 10 to 160..260. In the margin case
// -20 makes the width 200 - 20 = 180, which the centred pivot splits into 10 on each side.
const LayoutCase kLayoutCases[] = {
    {"centred point anchors", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 20}, {{180, 90}, {220, 110}}},
    {"offset from the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -5}, {40, 20}, {{190, 85}, {230, 105}}},
    {"bottom-left anchor, bottom-left pivot", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {40, 20}, {{105, 55}, {145, 75}}},
    {"top-right anchor, top-right pivot", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {40, 20}, {{260, 130}, {300, 150}}},
    {"pivot at the top keeps the top on the anchor",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 1},
     {0, 0},
     {40, 20},
     {{180, 80}, {220, 100}}},
    {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {{100, 50}, {300, 150}}},
    {"stretch with a margin of 10", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {{110, 60}, {290, 140}}},
    {"horizontal stretch along the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {0, 30}, {{100, 58}, {300, 88}}},
    {"stretch between quarter anchors, moved",
     {0.25f, 0.5f},
     {0.75f, 1},
     {0, 0},
     {10, 0},
     {0, 0},
     {{160, 100}, {260, 150}}},
};

class RectLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RectLayoutTable, RectFromAnchorsPivotPositionAndSize) {
    const LayoutCase& c = GetParam();
    UiRect r = RectTransform::LayoutIn(kParent, c.anchorMin, c.anchorMax, c.pivot, c.anchoredPosition, c.sizeDelta);
    EXPECT_FLOAT_EQ(r.min.x, c.expected.min.x) << c.what;
    EXPECT_FLOAT_EQ(r.min.y, c.expected.min.y) << c.what;
    EXPECT_FLOAT_EQ(r.max.x, c.expected.max.x) << c.what;
    EXPECT_FLOAT_EQ(r.max.y, c.expected.max.y) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, RectLayoutTable, ::testing::ValuesIn(kLayoutCases));

class LayoutTest : public uitest::UiFixture {};

TEST_F(LayoutTest, ChainOfParentsWithScaleAboutPivotsAndPlainObjectsFillingTheirParent) {
    GameObject* canvas = NewCanvas("Canvas");
    // A 400 x 200 panel anchored to the bottom-left corner, its pivot there, at (100, 100).
    GameObject* panel = NewRect("Panel", canvas, {100, 100}, {400, 200});
    auto* prt = panel->GetComponent<RectTransform>();
    prt->anchorMin = prt->anchorMax = prt->pivot = {0, 0};
    // A plain group object fills the panel; the child sits in the group's top-right corner.
    GameObject* group = Engine::ActiveScene()->CreateObject("Group", &panel->GetTransform());
    GameObject* child = NewRect("Child", group, {0, 0}, {50, 50});
    auto* crt = child->GetComponent<RectTransform>();
    crt->anchorMin = crt->anchorMax = crt->pivot = {1, 1};
    // The panel covers (100, 100) to (500, 300). The group has no RectTransform and passes that
    // rectangle on, so the child's 50 x 50 ends at (500, 300).
    EXPECT_EQ(crt->ScreenRect(), (UiRect{{450, 250}, {500, 300}}));

    // Halving the panel about its bottom-left pivot halves every distance from (100, 100).
    panel->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    EXPECT_EQ(prt->ScreenRect(), (UiRect{{100, 100}, {300, 200}}));
    // The left edge, for example, goes from 450 to 100 + (450 - 100) / 2 = 275.
    EXPECT_EQ(crt->ScreenRect(), (UiRect{{275, 175}, {300, 200}}));
    EXPECT_EQ(crt->Size(), (Vec2{50, 50}));  // layout size ignores scale

    // The child's own scale works about its own pivot (its top-right corner).
    child->GetTransform().SetLocalScale({2, 2, 1});
    // The panel's half scale leaves the child 25 wide and its own factor 2 brings it back to 50,
    // but now measured from its fixed corner (300, 200).
    EXPECT_EQ(crt->ScreenRect(), (UiRect{{250, 150}, {300, 200}}));
    EXPECT_EQ(crt->ScreenPivot(), (Vec2{300, 200}));
}

TEST_F(LayoutTest, RootCanvasCoversTheReferenceScreenAndAnchoredPositionIsTheLocalPosition) {
    GameObject* canvas = NewCanvas("Canvas");
    canvas->GetTransform().SetLocalPosition({77, 88, 0});  // a root canvas is not moved by its transform
    GameObject* e = NewRect("E", canvas, {}, {0, 0});
    auto* rt = e->GetComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    // Still starts at (0, 0), although the canvas was moved to (77, 88).
    EXPECT_EQ(rt->ScreenRect(), (UiRect{{0, 0}, {1080, 1920}}));

    e->GetTransform().SetLocalPosition({30, -40, 5});
    EXPECT_EQ(rt->AnchoredPosition(), (Vec2{30, -40}));
    rt->SetAnchoredPosition({1, 2});
    // Only x and y belong to the anchored position; the depth of 5 set before must survive.
    EXPECT_EQ(e->GetTransform().LocalPosition(), (Vec3{1, 2, 5}));
}

TEST_F(LayoutTest, SetSizeKeepsAnchorsAndWorldPositionFollowsTheCameraView) {
    GameObject* canvas = NewCanvas("Canvas");
    GameObject* e = NewRect("E", canvas, {}, {0, 0});
    auto* rt = e->GetComponent<RectTransform>();
    rt->anchorMin = {0.25f, 0.5f};
    rt->anchorMax = {0.75f, 0.5f};  // 540 wide span
    rt->SetSize({600, 80});
    // SetSize stores what the anchors don't already give: 600 - 540 = 60 across. Vertically the
    // anchors coincide, so the full 80 is stored.
    EXPECT_EQ(rt->sizeDelta, (Vec2{60, 80}));
    EXPECT_EQ(rt->Size(), (Vec2{600, 80}));

    // The main camera shows 10 units of height centred at (2, 3): 192 pixels per unit.
    GameObject* cam = Engine::ActiveScene()->CreateObject("Camera");
    cam->GetTransform().SetPosition({2, 3, -10});
    // orthographicSize is half the visible height, so 5 shows 10 units over 1920 pixels.
    cam->AddComponent<Camera>()->orthographicSize = 5;
    rt->SetAnchoredPosition({192, -384});
    Vec3 w = rt->WorldPosition();
    // 192 pixels right of the centre is 1 unit and 384 down is 2, so from the camera's (2, 3) the
    // point lands at (3, 1). Its z is 0 even though the camera is at -10.
    EXPECT_FLOAT_EQ(w.x, 3);
    EXPECT_FLOAT_EQ(w.y, 1);
    EXPECT_FLOAT_EQ(w.z, 0);
    Vec2 back = UiSystem::WorldToScreen(w);
    EXPECT_FLOAT_EQ(back.x, 540 + 192);
    EXPECT_FLOAT_EQ(back.y, 960 - 384);
}

}  // namespace
