// Counts heap allocations while the UI routes whole gestures and draws, once warm.
#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiSystem.h"
#include "support/AllocationCounter.h"

using namespace hop;

namespace {

// Adds the deltas up in place, so the handler itself needs no heap.
class Pad : public Component, public PointerHandler {
public:
    HOP_COMPONENT(Pad)
    Vec2 pulled;
    void OnDrag(const PointerEventData& e) override { pulled += e.delta; }
};

// Only counts calls, so an allocation measured while drawing comes from the UI code and not from a
// backend.
class NullPainter : public UiPainter {
public:
    int calls = 0;
    void Polygon(const Vec2*, int, Color) override { ++calls; }
    void TexturedFan(const Vec2*, const Vec2*, int, const Texture&, Color) override { ++calls; }
    void Label(uint64_t, const std::string&, const Font&, float, TextAnchor, const UiRect&, Color) override { ++calls; }
};

int g_clicks = 0;

class UiAllocationTest : public uitest::UiFixture {};

TEST_F(UiAllocationTest, GesturesAndDrawingAllocateNothingOnceWarm) {
    if (!hoptest::AllocationCounter::Available()) GTEST_SKIP() << "the sanitizer replaces the allocator";
    GameObject* back = NewCanvas("Back");
    GameObject* front = NewCanvas("Front", 2);
    Image* surface = NewFullImage("Surface", back);
    // Invisible but still a raycast target: the centre press has to land here for the Pad to get
    // the drags.
    surface->color.a = 0;
    Pad* pad = surface->GetGameObject()->AddComponent<Pad>();
    // The first few of these lie over the screen centre, so they must let the press through to the
    // surface.
    for (int i = 0; i < 20; ++i)
        NewImage("Deco" + std::to_string(i), back, {static_cast<float>(i) * 10.0f, 0}, {40, 40})->raycastTarget = false;
    GameObject* b = NewImage("Button", front, {0, 600}, {300, 120})->GetGameObject();
    b->AddComponent<CanvasGroup>()->alpha = 0.8f;
    b->AddComponent<Button>()->OnClick.Subscribe([](void*) { ++g_clicks; });
    Text* label = NewRect("Label", b, {}, {300, 120})->AddComponent<Text>();
    label->text = "PLAY";
    label->font = std::make_shared<Font>();
    NullPainter painter;

    // Ten moves of 10 down on the surface, then a tap on the button at y = 960 + 600 = 1560,
    // pressed and released within one frame.
    auto gesture = [&] {
        Down(kCenter);
        Frame();
        for (int i = 1; i <= 10; ++i) {
            MoveTo({540, 960.0f - static_cast<float>(i * 10)});
            Frame();
            UiSystem::Instance().Draw(painter);
        }
        Up({540, 860});
        Frame();
        Down({540, 1560});
        Up({540, 1560});
        Frame();
        UiSystem::Instance().Draw(painter);
    };
    // Runs before the counter starts, but its drag and click still count in the totals below.
    gesture();  // warm up
    hoptest::AllocationCounter::Start();
    for (int i = 0; i < 5; ++i) gesture();
    EXPECT_EQ(hoptest::AllocationCounter::Stop(), 0);
    // Six gestures, warm-up included, at -100 each make -600, with one click apiece; this shows
    // the measured input really reached its handlers.
    EXPECT_EQ(pad->pulled, (Vec2{0, -600}));
    EXPECT_EQ(g_clicks, 6);
    EXPECT_GT(painter.calls, 0);
}

}  // namespace
