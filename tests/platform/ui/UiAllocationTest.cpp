// Counts heap allocations while the UI routes a whole gesture and draws. The allocator is interposed
// for this test program (operator new ends in malloc); counting is on only inside the measured frames.
#include <atomic>
#include <cstdlib>

#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiSystem.h"
#include "UiFixture.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

#ifndef HOPLINE_SANITIZE
extern "C" {
void* malloc(size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}
#endif

using namespace hop;

namespace {

class Pad : public Component, public PointerHandler {
    HOP_COMPONENT(Pad)
public:
    Vec2 pulled;
    void OnDrag(const PointerEventData& e) override { pulled += e.delta; }
};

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
#ifdef HOPLINE_SANITIZE
    GTEST_SKIP() << "the sanitizer replaces the allocator";
#endif
    GameObject* back = NewCanvas("Back");
    GameObject* front = NewCanvas("Front", 2);
    Image* surface = NewFullImage("Surface", back);
    surface->color.a = 0;
    Pad* pad = surface->gameObject()->AddComponent<Pad>();
    for (int i = 0; i < 20; ++i) NewImage("Deco" + std::to_string(i), back, {i * 10.0f, 0}, {40, 40})->raycastTarget = false;
    GameObject* b = NewImage("Button", front, {0, 600}, {300, 120})->gameObject();
    b->AddComponent<CanvasGroup>()->alpha = 0.8f;
    b->AddComponent<Button>()->OnClick.Subscribe([](void*) { ++g_clicks; });
    Text* label = NewRect("Label", b, {}, {300, 120})->AddComponent<Text>();
    label->text = "PLAY";
    label->font = std::make_shared<Font>();
    NullPainter painter;

    auto gesture = [&] {
        Down(kCenter);
        Frame();
        for (int i = 1; i <= 10; ++i) {
            MoveTo({540, 960.0f - i * 10});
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
    gesture();  // warm up
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 5; ++i) gesture();
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(pad->pulled, (Vec2{0, -600}));
    EXPECT_EQ(g_clicks, 6);
    EXPECT_GT(painter.calls, 0);
}

}  // namespace
