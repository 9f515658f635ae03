#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandler.h"

namespace hop {

namespace {

const StartupRegistrar kInstall(StartupPhase::BeforeSceneLoad, [] { Engine::AddSystem(&UiSystem::Instance()); });

Vec2 g_viewCenter;
float g_viewOrthoSize = 5;

struct WalkState {
    UiSystem::Visitor fn;
    void* context;
};

// drawSpace follows space with the press feedback of buttons, which is drawn but never hit-tested, so
// a shrinking button still takes the release at its edge.
void Visit(const WalkState& w, GameObject* obj, const UiRect& parentRect, const UiSpace& parentSpace,
           const UiSpace& parentDrawSpace, float alpha, bool blocks, bool isRoot) {
    if (!obj->Alive() || !obj->ActiveSelf()) return;
    const RectTransform* rt = nullptr;
    float feedback = 1;
    for (const auto& c : obj->Components()) {
        if (!c->Alive()) continue;
        Component* p = c.get();
        if (auto* r = dynamic_cast<RectTransform*>(p)) {
            rt = r;
        } else if (auto* cv = dynamic_cast<Canvas*>(p)) {
            if (!isRoot && !cv->Enabled()) return;
        } else if (auto* g = dynamic_cast<CanvasGroup*>(p)) {
            if (g->Enabled()) {
                alpha *= g->alpha;
                blocks = blocks && g->blocksRaycasts;
            }
        } else if (auto* b = dynamic_cast<Button*>(p)) {
            feedback *= b->FeedbackScale();
        }
    }
    UiRect rect;
    UiSpace space, drawSpace;
    Vec2 pivot;
    if (isRoot) {
        rect = ScreenRectOfReference();
        pivot = rect.Center();
    } else {
        LayoutChild(parentRect, parentSpace, *obj, rt, rect, space, &pivot);
        Vec3 s = obj->transform().LocalScale();
        drawSpace = ScaledSpace(parentDrawSpace, pivot, Vec2{s.x, s.y} * feedback);
    }
    UiVisit v;
    v.screenRect = space.Apply(rect);
    v.drawRect = drawSpace.Apply(rect);
    v.drawPivot = drawSpace.Apply(pivot);
    v.blocksRaycasts = blocks;
    for (const auto& c : obj->Components()) {
        if (!c->Alive() || !c->Enabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get())) {
            v.graphic = g;
            v.alpha = alpha * g->color.a;
            w.fn(w.context, v);
        }
    }
    for (Transform* child : obj->transform().Children()) Visit(w, child->gameObject(), rect, space, drawSpace, alpha, blocks, false);
}

bool Running(const Component* c) { return c && c->IsActiveAndEnabled(); }

}  // namespace

UiSystem& UiSystem::Instance() {
    static UiSystem s;
    return s;
}

void UiSystem::Register(Canvas* c) {
    if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UiSystem::Unregister(Canvas* c) { canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end()); }

void UiSystem::SortCanvases() {
    // The serial is unique, so the order is total and std::sort needs no buffer.
    std::sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->Serial() < b->Serial();
    });
}

void UiSystem::Walk(Visitor fn, void* context) {
    SortCanvases();
    WalkState w{fn, context};
    UiRect screen = ScreenRectOfReference();
    for (Canvas* c : canvases_)
        if (c->Alive() && c->IsRoot()) Visit(w, c->gameObject(), screen, UiSpace{}, UiSpace{}, 1, true, true);
}

Graphic* UiSystem::Raycast(Vec2 p) {
    struct Hit {
        Vec2 point;
        Graphic* top = nullptr;
    } hit{p};
    Walk(
        [](void* ctx, const UiVisit& v) {
            auto* h = static_cast<Hit*>(ctx);
            if (v.graphic->raycastTarget && v.blocksRaycasts && v.screenRect.Contains(h->point)) h->top = v.graphic;
        },
        &hit);
    return hit.top;
}

Component* FindPointerHandler(GameObject* obj) {
    for (Transform* t = obj ? &obj->transform() : nullptr; t; t = t->Parent())
        for (const auto& c : t->gameObject()->Components())
            if (c->Alive() && c->IsActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get())) return c.get();
    return nullptr;
}

void UiSystem::BeginFrame() {
    const std::vector<PointerEvent>& events = Input::Events();
    for (size_t i = 0; i < events.size(); ++i) {
        PointerEvent e = events[i];
        switch (e.type) {
            case PointerType::Down: Press(e.position); break;
            case PointerType::Move: Move(e.position); break;
            case PointerType::Up: Release(e.position); break;
        }
    }
}

void UiSystem::Press(Vec2 p) {
    pressPosition_ = lastPosition_ = p;
    pressed_.Reset();
    pressedHandler_ = nullptr;
    Graphic* g = Raycast(p);
    Component* h = g ? FindPointerHandler(g->gameObject()) : nullptr;
    if (!h) return;
    pressed_ = h;
    pressedHandler_ = dynamic_cast<PointerHandler*>(h);
    pressedHandler_->OnPointerDown({p, {}, p});
}

void UiSystem::Move(Vec2 p) {
    PointerEventData e{p, p - lastPosition_, pressPosition_};
    lastPosition_ = p;
    if (Running(pressed_.Get())) pressedHandler_->OnDrag(e);
}

void UiSystem::Release(Vec2 p) {
    PointerEventData e{p, p - lastPosition_, pressPosition_};
    lastPosition_ = p;
    Component* pressed = pressed_.Get();
    PointerHandler* handler = pressedHandler_;
    pressed_.Reset();
    pressedHandler_ = nullptr;
    if (!pressed) return;
    // What lies under the release is decided before any handler changes the UI.
    Graphic* g = Raycast(p);
    bool click = g && FindPointerHandler(g->gameObject()) == pressed;
    Ref<Component> keep = pressed;
    if (Running(pressed)) handler->OnPointerUp(e);
    if (click && Running(keep.Get())) handler->OnPointerClick(e);
}

void UiSystem::OnSceneUnload() {
    pressed_.Reset();
    pressedHandler_ = nullptr;
}

void UiSystem::SetCameraView(Vec2 center, float orthographicSize) {
    g_viewCenter = center;
    g_viewOrthoSize = orthographicSize;
}

Vec3 UiSystem::ScreenToWorld(Vec2 s) {
    float unitsPerPixel = 2 * g_viewOrthoSize / static_cast<float>(Screen::Height());
    Vec2 half{Screen::Width() * 0.5f, Screen::Height() * 0.5f};
    Vec2 w = g_viewCenter + (s - half) * unitsPerPixel;
    return {w.x, w.y, 0};
}

Vec2 UiSystem::WorldToScreen(Vec3 w) {
    float pixelsPerUnit = static_cast<float>(Screen::Height()) / (2 * g_viewOrthoSize);
    Vec2 half{Screen::Width() * 0.5f, Screen::Height() * 0.5f};
    return half + (w.xy() - g_viewCenter) * pixelsPerUnit;
}

}  // namespace hop
