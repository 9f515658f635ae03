/*
 * Checks how a button turns presses into clicks, how it shrinks while held, and how group alpha
 * reaches it and its label. SetUp builds one small tree, and the tests drive it with Down, Up and
 * Frame, then read two counters: g_clicks for the button under test and backdropClicks for the
 * full-screen one behind it. A press that wrongly falls through the button shows up in the second
 * counter. Where the drawn result matters, it is read from a UiSystem walk. The last test loads
 * its own tree from scene data instead.
 */
#include "UiFixture.h"
#include "platform/engine/Template.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

using namespace hop;

namespace {

int g_clicks = 0;
// A null counter falls back to g_clicks, so a subscriber that passes no context counts there,
// while the backdrop passes the address of its own int.
void Count(void* counter) { ++*(counter ? static_cast<int*>(counter) : &g_clicks); }

// A full-screen Backdrop image under a 300 x 120 Button (image + Button) with a Label text on it.
class ButtonTest : public uitest::UiFixture {
public:
    // g_clicks is a global and would carry over into the next test, so it is reset here;
    // backdropClicks starts at 0 with each new fixture object.
    void SetUp() override {
        UiFixture::SetUp();
        g_clicks = 0;
        canvas = NewCanvas("Canvas");
        backdrop = NewFullImage("Backdrop", canvas)->GetGameObject()->AddComponent<Button>();
        backdrop->OnClick.Subscribe(&Count, &backdropClicks);
        GameObject* o = NewImage("Button", canvas, {}, {300, 120})->GetGameObject();
        button = o->AddComponent<Button>();
        button->OnClick.Subscribe(&Count);
        // The label has the button's full 300 x 120, so a tap at the centre lands on the text as
        // well as on the image under it.
        NewRect("Label", o, {}, {300, 120})->AddComponent<Text>()->text = "GET 81";
    }
    void Tap(Vec2 p) {
        Down(p);
        Up(p);
        Frame();
    }
    GameObject* canvas = nullptr;
    Button* button = nullptr;
    Button* backdrop = nullptr;
    int backdropClicks = 0;
};

TEST_F(ButtonTest, TapClicksOnceAndLabelsDoNotBlock) {
    Tap(kCenter);
    Tap({10, 10});
    EXPECT_EQ(g_clicks, 1);
    EXPECT_EQ(backdropClicks, 1);
}

TEST_F(ButtonTest, NotInteractableIgnoresThePointerButStillBlocks) {
    struct Case {
        const char* what;
        void (*change)(ButtonTest&);
    };
    const Case cases[] = {
        {"own flag", [](ButtonTest& t) { t.button->interactable = false; }},
        {"group above", [](ButtonTest& t) { t.canvas->AddComponent<CanvasGroup>()->interactable = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(*this);
        Tap(kCenter);
        EXPECT_EQ(g_clicks, 0);
        EXPECT_EQ(backdropClicks, 0);
        EXPECT_FALSE(button->IsPressed());
        // Undoes whichever case just ran, so the second case is tested with the button's own flag
        // on and only the group against it.
        button->interactable = true;
        if (auto* g = canvas->GetComponent<CanvasGroup>()) Destroy(g);
    }
    // With both obstacles gone the same tap counts, which shows that the zeros above came from the
    // flags and not from a tap that missed.
    Tap(kCenter);
    EXPECT_EQ(g_clicks, 1);
}

// Walks the UI and copies out the visit of the graphic whose object has this name. The last match
// wins, and a name that is not met gives a default UiVisit, so names should be unique among the
// visited graphics.
UiVisit VisitOf(const char* name) {
    struct Find {
        const char* name;
        UiVisit found;
    } f{name, {}};
    UiSystem::Instance().Walk(
        [](void* ctx, const UiVisit& v) {
            auto* find = static_cast<Find*>(ctx);
            if (v.graphic->GetGameObject()->Name() == find->name) find->found = v;
        },
        &f);
    return f.found;
}

TEST_F(ButtonTest, APressShrinksTheButtonAndAReleaseAtItsEdgeStillClicks) {
    button->pressScale = 0.9f;
    // The rest scale is uneven so that a press must multiply it by pressScale: 2 x 0.9 = 1.8 and 1
    // x 0.9 = 0.9. Setting the scale to 0.9 outright would fail on x.
    button->GetTransform().SetLocalScale({2, 1, 1});  // 600 x 120 on screen
    Down({835, 1015});                                // 5 pixels inside the top-right corner
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(button->IsPressed());
    EXPECT_NEAR(button->GetTransform().LocalScale().x, 1.8f, 1e-4f);
    EXPECT_NEAR(button->GetTransform().LocalScale().y, 0.9f, 1e-4f);
    UiVisit v = VisitOf("Button");
    // Half of 300 x 1.8 is 270, so the right edge moves from 840 to 540 + 270 = 810, and the
    // pointer at 835 is now outside the shrunken button.
    EXPECT_NEAR(v.screenRect.max.x, 810, 0.01f) << "the rectangle itself shrinks about the pivot";
    EXPECT_NEAR(VisitOf("Label").screenRect.max.x, 810, 0.01f) << "children shrink with it";
    EXPECT_FALSE(v.screenRect.Contains({835, 1015}));
    Up({835, 1015});
    Frame();
    EXPECT_EQ(g_clicks, 1) << "released inside the rest rectangle";
    EXPECT_EQ(backdropClicks, 0);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(button->GetTransform().LocalScale(), (Vec3{2, 1, 1})) << "back at rest";
    EXPECT_EQ(VisitOf("Button").screenRect, (UiRect{{240, 900}, {840, 1020}}));
}

TEST_F(ButtonTest, TurningNonInteractableMidPressCancelsTheClick) {
    Down(kCenter);
    Frame();
    button->interactable = false;
    Up(kCenter);
    Frame();
    EXPECT_EQ(g_clicks, 0);
    EXPECT_EQ(backdropClicks, 0);
}

TEST_F(ButtonTest, GroupAlphaMultipliesDownTheTree) {
    auto* outer = canvas->AddComponent<CanvasGroup>();
    outer->alpha = 0.5f;
    auto* inner = button->GetGameObject()->AddComponent<CanvasGroup>();
    inner->alpha = 0.5f;
    auto* image = button->GetGameObject()->GetComponent<Image>();
    image->color.a = 0.8f;
    // Both groups and the image's own colour multiply: 0.5 x 0.5 x 0.8 = 0.2. With the inner group
    // disabled its factor drops out, leaving 0.5 x 0.8 = 0.4.
    EXPECT_FLOAT_EQ(image->EffectiveAlpha(), 0.2f);
    inner->SetEnabled(false);
    EXPECT_FLOAT_EQ(image->EffectiveAlpha(), 0.4f);

    // The walk that drawing uses sees the same alphas.
    inner->SetEnabled(true);
    struct Seen {
        // -1 can't be a real alpha, so a graphic that the walk misses fails its check.
        float button = -1, label = -1, backdrop = -1;
    } seen;
    UiSystem::Instance().Walk(
        [](void* ctx, const UiVisit& v) {
            auto* s = static_cast<Seen*>(ctx);
            const std::string& n = v.graphic->GetGameObject()->Name();
            (n == "Button" ? s->button : n == "Label" ? s->label : s->backdrop) = v.alpha;
        },
        &seen);
    EXPECT_FLOAT_EQ(seen.button, 0.2f);
    // The label takes both groups but not the 0.8 of its parent image's colour: 0.5 x 0.5 = 0.25.
    // The backdrop is only under the outer group.
    EXPECT_FLOAT_EQ(seen.label, 0.25f);
    EXPECT_FLOAT_EQ(seen.backdrop, 0.5f);
}

TEST_F(ButtonTest, UiBuiltFromSceneDataRoutesAClick) {
    dir_.Write("scenes/Ui.json", R"({"objects": [
      {"name": "Screen", "components": [{"type": "Canvas", "sortingOrder": 3}],
       "children": [
         {"name": "Ok",
          "components": [
            {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
             "anchoredPosition": [-20, 20], "sizeDelta": [200, 100]},
            {"type": "Image", "color": "#ff000080", "imageType": 1, "fillMethod": 2, "fillAmount": 0.5},
            {"type": "Button", "pressScale": 1}],
          "children": [{"name": "Caption", "components": [
            {"type": "Text", "text": "OK", "fontSize": 40, "alignment": 4}]}]}]}]})");
    Engine::LoadScene("scenes/Ui");
    Frame();
    GameObject* ok = Engine::ActiveScene()->Find("Screen/Ok");
    ASSERT_NE(ok, nullptr);
    auto* rt = ok->GetComponent<RectTransform>();
    // Anchor and pivot are both the bottom-right corner, so the right edge is 1080 - 20 = 1060 and
    // the left one 1060 - 200 = 860; the bottom is at 20 and the top at 120.
    EXPECT_EQ(rt->ScreenRect(), (UiRect{{860, 20}, {1060, 120}}));
    auto* img = ok->GetComponent<Image>();
    EXPECT_EQ(img->fillMethod, FillMethod::Radial360);
    EXPECT_FLOAT_EQ(img->color.a, 128 / 255.0f);
    EXPECT_EQ(ok->GetTransform().Find("Caption")->GetGameObject()->GetComponent<Text>()->text, "OK");
    ok->GetComponent<Button>()->OnClick.Subscribe(&Count);
    Tap({1000, 50});
    EXPECT_EQ(g_clicks, 1);
}

}  // namespace
