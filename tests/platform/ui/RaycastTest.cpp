/*
 * Checks which graphic a point on the screen hits when several overlap. SetUp builds the same two
 * canvases for each case; the case may then change one thing through its change function, and
 * TopAt asks UiSystem::Raycast for the winner and gives back its name. Since the layers are
 * stacked at the centre, switching one off must reveal the next below it, and the name tells which
 * one answered.
 */
#include <functional>

#include "UiFixture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiSystem.h"

using namespace hop;

namespace {

// Back canvas (order 0): a full-screen Panel and a 200 x 200 Button image at the centre.
// Front canvas (order 1): a 100 x 100 Popup image at the centre, with a Badge child over its centre.
class RaycastTest : public uitest::UiFixture {
public:
    void SetUp() override {
        UiFixture::SetUp();
        back = NewCanvas("Back", 0);
        front = NewCanvas("Front", 1);
        panel = NewFullImage("Panel", back);
        button = NewImage("Button", back, {}, {200, 200});
        popup = NewImage("Popup", front, {}, {100, 100});
        badge = NewImage("Badge", popup->GetGameObject(), {}, {20, 20});
        // Off from the start, so the Popup answers at the centre until a case turns the Badge into
        // a target.
        badge->raycastTarget = false;
    }
    // A miss gives "nothing" instead of a null pointer, so the table can expect a miss like any
    // other name.
    std::string TopAt(Vec2 p) {
        Graphic* g = UiSystem::Instance().Raycast(p);
        return g ? g->GetGameObject()->Name() : "nothing";
    }
    GameObject* back = nullptr;
    GameObject* front = nullptr;
    Image* panel = nullptr;
    Image* button = nullptr;
    Image* popup = nullptr;
    Image* badge = nullptr;
};

struct HitCase {
    const char* what;
    // Takes the fixture by reference and may be empty, which means the tree is tested as SetUp
    // built it.
    std::function<void(RaycastTest&)> change;
    Vec2 point;
    const char* expected;
};

// Takes only the parameter half of gtest's TestWithParam, because RaycastTest already brings in
// ::testing::Test and a second copy of that base would be ambiguous.
struct RaycastTable : RaycastTest, ::testing::WithParamInterface<HitCase> {};

TEST_P(RaycastTable, TopmostTarget) {
    const HitCase& c = GetParam();
    // Calling an empty std::function throws, so cases without a change must skip this.
    if (c.change) c.change(*this);
    EXPECT_EQ(TopAt(c.point), c.expected) << c.what;
}

// The Popup spans (490, 910) to (590, 1010) and the Button (440, 860) to (640, 1060). So (540,
// 960) is over both, (590, 1010) is exactly the Popup's corner, (600, 960) is over the Button but
// not the Popup, and (10, 10) is over the Panel alone.
const HitCase kHitCases[] = {
    {"higher sorting order on top", nullptr, {540, 960}, "Popup"},
    {"edges count as inside", nullptr, {590, 1010}, "Popup"},
    {"outside the popup, inside the button", nullptr, {600, 960}, "Button"},
    {"only the panel there", nullptr, {10, 10}, "Panel"},
    {"off the screen", nullptr, {-5, 960}, "nothing"},
    {"canvas switched off",
     [](RaycastTest& t) { t.front->GetComponent<Canvas>()->SetEnabled(false); },
     {540, 960},
     "Button"},
    {"canvas object inactive", [](RaycastTest& t) { t.front->SetActive(false); }, {540, 960}, "Button"},
    {"sorting order raised above",
     [](RaycastTest& t) { t.back->GetComponent<Canvas>()->sortingOrder = 2; },
     {540, 960},
     "Button"},
    {"fully transparent still catches", [](RaycastTest& t) { t.popup->color.a = 0; }, {540, 960}, "Popup"},
    {"group at alpha 0 still catches",
     [](RaycastTest& t) { t.popup->GetGameObject()->AddComponent<CanvasGroup>()->alpha = 0; },
     {540, 960},
     "Popup"},
    {"not a raycast target", [](RaycastTest& t) { t.popup->raycastTarget = false; }, {540, 960}, "Button"},
    {"group letting presses through",
     [](RaycastTest& t) { t.front->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
     {540, 960},
     "Button"},
    {"disabled group has no effect",
     [](RaycastTest& t) {
         auto* g = t.front->AddComponent<CanvasGroup>();
         g->blocksRaycasts = false;
         // The group would let presses through if it counted; disabled, it must leave the Popup as
         // the answer.
         g->SetEnabled(false);
     },
     {540, 960},
     "Popup"},
    {"group on the panel does not touch siblings",
     [](RaycastTest& t) { t.panel->GetGameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
     {10, 10},
     "nothing"},
    {"image component disabled", [](RaycastTest& t) { t.button->SetEnabled(false); }, {600, 960}, "Panel"},
    {"image object inactive", [](RaycastTest& t) { t.button->GetGameObject()->SetActive(false); }, {600, 960}, "Panel"},
    {"child becomes a target over its parent",
     [](RaycastTest& t) { t.badge->raycastTarget = true; },
     {540, 960},
     "Badge"},
    {"later sibling on top",
     [](RaycastTest& t) {
         // Spans x from 490 to 690, so it overlaps the Button at 600 and wins only because it was
         // added to the same canvas later.
         t.NewImage("Late", t.back, {50, 0}, {200, 200});
     },
     {600, 960},
     "Late"},
    {"nested canvas switched off hides its subtree",
     [](RaycastTest& t) { t.button->GetGameObject()->AddComponent<Canvas>()->SetEnabled(false); },
     {600, 960},
     "Panel"},
    {"scaled to half about its pivot",
     [](RaycastTest& t) {
         // The Button shrinks to 490..590 across, so 600 is now outside it and the Panel answers;
         // a hit test on the unscaled size would still say Button.
         t.button->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
     },
     {600, 960},
     "Panel"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RaycastTable, ::testing::ValuesIn(kHitCases));

}  // namespace
