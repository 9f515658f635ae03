/*
 * Keeps the enabled canvases and walks their object trees bottom to top, working out each
 * graphic's rectangle, alpha and blocking on the way down. Draw and Raycast share that walk, so
 * the picture drawn last is also the one hit first. BeginFrame turns a frame's pointer events into
 * Press, Move and Release; Press picks one handler, which pressed_ and pressedHandler_ hold until
 * Release or a scene unload. Drags go to that handler wherever the pointer has moved, and a click
 * needs the release to find it again.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/graphics/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiPainter.h"

namespace hop {

namespace {

const StartupRegistrar kInstall(StartupPhase::BeforeSceneLoad, [] { Engine::AddSystem(&UiSystem::Instance()); });

// Half the height of the view used without a camera: 2 * 5 = 10 units span the screen.
constexpr float kDefaultOrthoSize = 5;

struct WalkState {
    UiSystem::Visitor fn;
    void* context;
};

// Visits obj's graphics, then its children. alpha and blocks are passed by value, so a group's
// effect reaches its own object and the subtree below but not its siblings.
void Visit(const WalkState& w, GameObject* obj, const UiRect& parentRect, const UiSpace& parentSpace, float alpha,
           bool blocks, bool isRoot) {
    if (!obj->Alive() || !obj->ActiveSelf()) return;
    const RectTransform* rt = nullptr;
    // The graphics are found in the same pass (each component cast once or twice, not four times) and
    // visited after the layout in their order, each if it is still enabled then.
    constexpr int kRoom = 8;
    Graphic* graphics[kRoom];
    int found = 0;
    bool more = false;  // more graphics than room: they are looked for again
    for (const auto& c : obj->Components()) {
        if (!c->Alive()) continue;
        Component* p = c.get();
        if (auto* r = ComponentCast<RectTransform>(p)) {
            rt = r;
        } else if (auto* graphic = ComponentCast<Graphic>(p)) {
            // A ninth graphic sets more, and the loop further down then visits all of them from
            // the component list instead of this array.
            if (found < kRoom) graphics[found++] = graphic;
            else more = true;
        } else if (auto* cv = ComponentCast<Canvas>(p)) {
            // Graphics met earlier in this loop are only collected so far, so returning here hides
            // them too, along with all children.
            if (!isRoot && !cv->Enabled()) return;
        } else if (auto* g = ComponentCast<CanvasGroup>(p)) {
            if (g->Enabled()) {
                // Nested groups multiply: 0.5 inside 0.5 gives 0.25. Blocking, once switched off
                // by a group, cannot be switched on again further down.
                alpha *= g->alpha;
                blocks = blocks && g->blocksRaycasts;
            }
        }
    }
    UiRect rect;
    UiSpace space;
    Vec2 pivot;
    if (isRoot) {
        // A root canvas fills the screen whatever its own RectTransform says.
        rect = ScreenRectOfReference();
        pivot = rect.Center();
    } else {
        LayoutChild(parentRect, parentSpace, *obj, rt, rect, space, &pivot);
    }
    UiVisit v;
    v.screenRect = space.Apply(rect);
    v.drawRect = v.screenRect;
    v.drawPivot = space.Apply(pivot);
    v.drawScale = space.scale;
    v.blocksRaycasts = blocks;
    // One UiVisit is reused for all graphics of the object, so a visitor must copy what it wants
    // to keep. The graphic's own colour alpha goes into v.alpha only; children inherit just the
    // group alphas.
    auto visit = [&](Graphic* g) {
        v.graphic = g;
        v.alpha = alpha * g->color.a;
        w.fn(w.context, v);
    };
    if (!more) {
        for (int i = 0; i < found; ++i)
            if (graphics[i]->Alive() && graphics[i]->Enabled()) visit(graphics[i]);
    } else {
        for (const auto& c : obj->Components()) {
            if (!c->Alive() || !c->Enabled()) continue;
            if (auto* g = ComponentCast<Graphic>(c.get())) visit(g);
        }
    }
    for (Transform* child : obj->GetTransform().Children())
        Visit(w, child->GetGameObject(), rect, space, alpha, blocks, false);
}

bool Running(const Component* c) { return c && c->IsActiveAndEnabled(); }

}  // namespace

UiSystem& UiSystem::Instance() {
    static UiSystem s;
    return s;
}

void UiSystem::Register(Canvas* c) {
    // A canvas listed twice would be drawn twice, so a repeated registration is ignored.
    if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UiSystem::Unregister(Canvas* c) {
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end());
}

void UiSystem::SortCanvases() {
    // The serial is unique, so the order is total and std::sort needs no buffer.
    std::sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->Serial() < b->Serial();
    });
}

// Nested canvases are in the list too but are reached through their parents, so only roots start a
// walk. fn must not cause Register or Unregister, which change the vector being iterated.
void UiSystem::Walk(Visitor fn, void* context) {
    // Sorting at each walk lets a changed sortingOrder take effect without registering again.
    SortCanvases();
    WalkState w{fn, context};
    UiRect screen = ScreenRectOfReference();
    for (Canvas* c : canvases_)
        if (c->Alive() && c->IsRoot()) Visit(w, c->GetGameObject(), screen, UiSpace{}, 1, true, true);
}

// Each hit overwrites the one before, so the last, topmost one remains. Alpha is not tested: a
// fully transparent raycast target still takes the hit.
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

// Climbs from obj to the root, so the nearest handler wins. It returns the Component, which
// callers can compare and hold in a Ref.
Component* FindPointerHandler(GameObject* obj) {
    for (Transform* t = obj ? &obj->GetTransform() : nullptr; t; t = t->Parent())
        for (const auto& c : t->GetGameObject()->Components())
            if (c->Alive() && c->IsActiveAndEnabled() && ComponentCast<PointerHandler>(c.get())) return c.get();
    return nullptr;
}

// The climb goes on past the first canvas, because a disabled one further up hides the object as
// well.
bool IsShownOnCanvas(const GameObject& obj) {
    if (!obj.Alive() || !obj.ActiveInHierarchy()) return false;
    bool inCanvas = false;
    for (const Transform* t = &obj.GetTransform(); t; t = t->Parent())
        if (const Canvas* c = t->GetGameObject()->GetComponent<Canvas>()) {
            if (!c->Enabled()) return false;
            inCanvas = true;
        }
    return inCanvas;
}

UiRect ScreenRectOf(const GameObject& obj) {
    UiRect r;
    UiSpace s;
    ResolveLayout(obj, r, s);
    return s.Apply(r);
}

// Only the centre point is tested. A hit on a child, such as a button's label, climbs to the same
// handler and does not count as cover.
bool IsCovered(Component& handler) {
    Graphic* top = UiSystem::Instance().Raycast(ScreenRectOf(*handler.GetGameObject()).Center());
    return !top || FindPointerHandler(top->GetGameObject()) != &handler;
}

// One drag a frame: the moves of a frame are gathered into one drag to where the pointer last was,
// delivered before the press or release that follows them, so that a pull does not depend on how
// many motion events the device reports per frame (handlers that keep only the last delta before a
// physics step would otherwise lose all but the last small one).
void UiSystem::BeginFrame() {
    const std::vector<PointerEvent>& events = Input::Events();
    bool moved = false;
    Vec2 movedTo;
    // Move a, Move b, Down, Move c becomes Move(b), Press, Move(c).
    for (size_t i = 0; i < events.size(); ++i) {
        const PointerEvent& e = events[i];
        if (e.type == PointerType::Move) {
            moved = true;
            movedTo = e.position;
            continue;
        }
        if (moved) Move(movedTo);
        moved = false;
        if (e.type == PointerType::Down) Press(e.position);
        else Release(e.position);
    }
    if (moved) Move(movedTo);
}

// Starts a new gesture, dropping any old one. If no handler is found pressed_ stays empty, and the
// following drags and release reach nobody.
void UiSystem::Press(Vec2 p) {
    pressPosition_ = lastPosition_ = p;
    pressed_.Reset();
    pressedHandler_ = nullptr;
    Graphic* g = Raycast(p);
    Component* h = g ? FindPointerHandler(g->GetGameObject()) : nullptr;
    if (!h) return;
    pressed_ = h;
    pressedHandler_ = ComponentCast<PointerHandler>(h);
    pressedHandler_->OnPointerDown({p, {}, p});
}

// lastPosition_ advances even without a pressed handler. From (100, 50) to (104, 47) the delta is
// (4, -3).
void UiSystem::Move(Vec2 p) {
    PointerEventData e{p, p - lastPosition_, pressPosition_};
    lastPosition_ = p;
    // pressedHandler_ is a plain pointer into the component pressed_ refers to, so pressed_ must
    // be asked first.
    if (Running(pressed_.Get())) pressedHandler_->OnDrag(e);
}

void UiSystem::Release(Vec2 p) {
    PointerEventData e{p, p - lastPosition_, pressPosition_};
    lastPosition_ = p;
    Component* pressed = pressed_.Get();
    PointerHandler* handler = pressedHandler_;
    // Cleared before any handler runs, so PressedHandler() is already null inside OnPointerUp and
    // OnPointerClick.
    pressed_.Reset();
    pressedHandler_ = nullptr;
    if (!pressed) return;
    // What lies under the release is decided before any handler changes the UI.
    // A button shrunk by its press is hit-tested at its rest size, so a release at its edge clicks.
    Graphic* g = nullptr;
    if (auto* button = ComponentCast<Button>(pressed)) button->AtRest([&] { g = Raycast(p); });
    else g = Raycast(p);
    bool click = g && FindPointerHandler(g->GetGameObject()) == pressed;
    // OnPointerUp may disable or destroy the component, so it is looked up again through this Ref
    // before the click.
    Ref<Component> keep = pressed;
    if (Running(pressed)) handler->OnPointerUp(e);
    if (click && Running(keep.Get())) handler->OnPointerClick(e);
}

void UiSystem::OnSceneUnload() {
    pressed_.Reset();
    pressedHandler_ = nullptr;
}

Vec3 UiSystem::ScreenToWorld(Vec2 s) {
    // The third value is the depth from the camera to the plane z = 0: a camera at z = -10 passes
    // 10.
    if (Camera* cam = Camera::Main()) return cam->ScreenToWorldPoint({s.x, s.y, -cam->GetTransform().Position().z});
    // At a height of 1000 px a pixel is 0.01 units, so a point 200 px above the centre lands at y
    // = 2.
    float unitsPerPixel = 2 * kDefaultOrthoSize / static_cast<float>(Screen::Height());
    Vec2 w = (s - ScreenRectOfReference().Center()) * unitsPerPixel;
    return {w.x, w.y, 0};
}

Vec2 UiSystem::WorldToScreen(Vec3 w) {
    if (Camera* cam = Camera::Main()) return cam->WorldToScreenPoint(w).xy();
    float pixelsPerUnit = static_cast<float>(Screen::Height()) / (2 * kDefaultOrthoSize);
    return ScreenRectOfReference().Center() + w.xy() * pixelsPerUnit;
}

namespace {

void DrawImage(UiPainter& painter, const Image& img, const UiVisit& v) {
    Color c = img.color;
    // Replaces the alpha instead of multiplying it, since v.alpha already contains the image's
    // own.
    c.a = v.alpha;
    if (c.a <= 0) return;
    // A sliced image without a sprite has nothing to slice and falls through to the plain shape.
    if (img.imageType == ImageType::Sliced && img.sprite) {
        UiFan pieces[9];
        int n = img.Slices(v.drawRect, pieces);
        for (int i = 0; i < n; ++i)
            painter.TexturedFan(pieces[i].points, pieces[i].uvs, pieces[i].count, *img.sprite, c);
        return;
    }
    UiFan fan = img.Shape(img.DrawRect(v.drawRect, v.drawPivot));
    if (fan.count < 3) return;
    if (img.sprite) painter.TexturedFan(fan.points, fan.uvs, fan.count, *img.sprite, c);
    else painter.Polygon(fan.points, fan.count, c);
}

void DrawText(UiPainter& painter, const Text& t, const UiVisit& v) {
    Color c = t.color;
    c.a = v.alpha;
    if (c.a <= 0 || t.text.empty() || t.fontSize <= 0) return;
    std::shared_ptr<Font> font = t.font ? t.font : Font::Default();
    if (!font) return;
    // A scaled element draws its text scaled too (a punch on a label).
    float size = static_cast<float>(t.fontSize) * std::fabs(v.drawScale.y);
    if (size <= 0) return;
    // Slot fills the high 32 bits and Gen the low ones. The shadow and the text pass the same key
    // and differ only in box and colour.
    uint64_t key = (uint64_t{t.Slot()} << 32) | t.Gen();
    const bool fitted = t.wrap || t.shrinkToFit;
    // The minimum is scaled like the size itself, so a punch does not change how far the text may
    // shrink; 0 turns shrinking off.
    const TextFit fit{t.wrap, t.shrinkToFit ? static_cast<float>(t.minFontSize) * std::fabs(v.drawScale.y) : 0};
    auto label = [&](const UiRect& box, Color color) {
        if (fitted) painter.FittedLabel(key, t.text, *font, size, t.alignment, box, color, fit);
        else painter.Label(key, t.text, *font, size, t.alignment, box, color);
    };
    // The shadow goes first so that the text covers it, and it fades along: shadow alpha 0.5 under
    // text alpha 0.8 is drawn at 0.4.
    if (t.shadowColor.a > 0) {
        Color sc = t.shadowColor;
        sc.a *= c.a;
        Vec2 off{t.shadowOffset.x * std::fabs(v.drawScale.x), t.shadowOffset.y * std::fabs(v.drawScale.y)};
        UiRect box = v.drawRect;
        box.min += off;
        box.max += off;
        label(box, sc);
    }
    label(v.drawRect, c);
}

}  // namespace

// hidden_ stops only the drawing; Raycast does not look at it. Graphics that are neither Image nor
// Text are passed over.
void UiSystem::Draw(UiPainter& painter) {
    if (hidden_) return;
    Walk(
        [](void* ctx, const UiVisit& v) {
            auto& p = *static_cast<UiPainter*>(ctx);
            if (auto* img = dynamic_cast<const Image*>(v.graphic)) DrawImage(p, *img, v);
            else if (auto* txt = dynamic_cast<const Text*>(v.graphic)) DrawText(p, *txt, v);
        },
        &painter);
}

}  // namespace hop
