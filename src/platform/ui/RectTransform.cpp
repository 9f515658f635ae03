/*
 * Finds where an element lies by recursing up the parent chain. Each step lays the child out in
 * its parent's layout space and folds the child's scale into a scale and offset that map to the
 * screen. Rectangles stay unscaled until ScreenRect or ScreenPivot applies that mapping. Nothing
 * is cached, so a query walks to the root and reflects the transforms as they are at that moment.
 */
#include "platform/ui/RectTransform.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Registry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace hop {

HOP_REGISTER_COMPONENT(RectTransform);

namespace {
constexpr Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

// The rectangle an object's children are laid out in, and its space.
void ParentLayout(const GameObject& obj, UiRect& rect, UiSpace& space) {
    const Transform* parent = obj.GetTransform().Parent();
    if (parent) {
        ResolveLayout(*parent->GetGameObject(), rect, space);
    } else {
        rect = ScreenRectOfReference();
        space = {};
    }
}
}  // namespace

UiRect ScreenRectOfReference() {
    return {{0, 0}, {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())}};
}

Vec2 RectTransform::AnchoredPosition() const { return GetGameObject() ? GetTransform().LocalPosition().xy() : Vec2{}; }

void RectTransform::SetAnchoredPosition(Vec2 p) {
    // The position is stored in the transform, so without an object there is nowhere to put it.
    if (!GetGameObject()) return;
    Vec3 l = GetTransform().LocalPosition();
    // The layout owns only x and y; z is carried over unchanged.
    GetTransform().SetLocalPosition({p.x, p.y, l.z});
}

UiRect RectTransform::LayoutIn(const UiRect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                               Vec2 sizeDelta) {
    Vec2 aMin = parent.min + Mul(parent.Size(), anchorMin);
    Vec2 aMax = parent.min + Mul(parent.Size(), anchorMax);
    // In a parent 1000 wide, anchors 0.25 and 0.75 span 250 to 750. A sizeDelta of 100 makes the
    // size 600, and with pivot 0.5 and position 0 the pivot point is 500, so the element runs from
    // 200 to 800.
    Vec2 size = (aMax - aMin) + sizeDelta;
    Vec2 pivotPoint = aMin + Mul(aMax - aMin, pivot) + anchoredPosition;
    Vec2 min = pivotPoint - Mul(size, pivot);
    return {min, min + size};
}

void LayoutChild(const UiRect& parentRect, const UiSpace& parentSpace, const GameObject& child, const RectTransform* rt,
                 UiRect& rect, UiSpace& space, Vec2* pivotOut) {
    Vec2 pivotPoint;
    if (rt) {
        rect = RectTransform::LayoutIn(parentRect, rt->anchorMin, rt->anchorMax, rt->pivot,
                                       child.GetTransform().LocalPosition().xy(), rt->sizeDelta);
        pivotPoint = rect.min + Mul(rect.Size(), rt->pivot);
    } else {
        rect = parentRect;
        pivotPoint = rect.Center();
    }
    Vec3 s = child.GetTransform().LocalScale();
    // The scale goes into the space and not into rect, so children are laid out against the
    // unscaled size and shrink or grow along with it.
    space = ScaledSpace(parentSpace, pivotPoint, {s.x, s.y});
    if (pivotOut) *pivotOut = pivotPoint;
}

// With an unscaled parent, a pivot at 100 and s = 0.5 the offset is 50, so 100 still lands on 100
// while 120 lands on 110.
UiSpace ScaledSpace(const UiSpace& parentSpace, Vec2 pivotPoint, Vec2 s) {
    // Local point x lands at parentSpace(pivot + s * (x - pivot)).
    return {Mul(parentSpace.scale, s), parentSpace.offset + Mul(parentSpace.scale, pivotPoint - Mul(s, pivotPoint))};
}

bool ResolveLayout(const GameObject& obj, UiRect& rect, UiSpace& space) {
    const Transform* parent = obj.GetTransform().Parent();
    UiRect pr;
    UiSpace ps;
    bool parentInCanvas = parent && ResolveLayout(*parent->GetGameObject(), pr, ps);
    // Only the outermost canvas takes the whole screen, and its own position and scale are
    // ignored. A nested canvas falls through and is laid out like any other child.
    if (!parentInCanvas && obj.GetComponent<Canvas>()) {
        rect = ScreenRectOfReference();
        space = {};
        return true;
    }
    // Outside a canvas the parent's results are discarded and the object is laid out against the
    // reference screen.
    if (!parentInCanvas) {
        pr = ScreenRectOfReference();
        ps = {};
    }
    LayoutChild(pr, ps, obj, obj.GetComponent<RectTransform>(), rect, space);
    return parentInCanvas;
}

Vec2 RectTransform::Size() const {
    UiRect r;
    UiSpace s;
    ResolveLayout(*GetGameObject(), r, s);
    return r.Size();
}

void RectTransform::SetSize(Vec2 size) {
    UiRect pr;
    UiSpace ps;
    ParentLayout(*GetGameObject(), pr, ps);
    // Solves the size formula of LayoutIn for sizeDelta. With anchors 0 and 1 in a parent 1000
    // wide, a size of 900 stores -100; when the anchors meet, the size is stored as it is.
    sizeDelta = size - Mul(pr.Size(), anchorMax - anchorMin);
}

UiRect RectTransform::ScreenRect() const {
    UiRect r;
    UiSpace s;
    ResolveLayout(*GetGameObject(), r, s);
    // Apply sorts the corners, so a negative scale still gives min below max.
    return s.Apply(r);
}

Vec2 RectTransform::ScreenPivot() const {
    UiRect r;
    UiSpace s;
    ResolveLayout(*GetGameObject(), r, s);
    return s.Apply(r.min + Mul(r.Size(), pivot));
}

Vec2 RectTransform::AnchoredPositionAt(Vec2 screenPoint) const {
    UiRect pr;
    UiSpace ps;
    ParentLayout(*GetGameObject(), pr, ps);
    // The pivot lands at parentSpace(anchor reference point + anchoredPosition); scaling keeps it put.
    Vec2 aMin = pr.min + Mul(pr.Size(), anchorMin);
    Vec2 aMax = pr.min + Mul(pr.Size(), anchorMax);
    Vec2 reference = aMin + Mul(aMax - aMin, pivot);
    // With a parent scale of 0.5 and offset 0, screen x 300 is 600 in the parent; a reference
    // point at 500 leaves 100.
    return ps.Unapply(screenPoint) - reference;
}

Vec3 RectTransform::WorldPosition() const { return UiSystem::ScreenToWorld(ScreenPivot()); }

void RectTransform::Fields(FieldVisitor& v) {
    v("anchorMin", anchorMin);
    v("anchorMax", anchorMax);
    v("pivot", pivot);
    Vec2 ap = AnchoredPosition();
    v("anchoredPosition", ap);
    // The visitor works on a local copy, which has to be written back to the transform after
    // loading.
    if (v.Loading()) SetAnchoredPosition(ap);
    v("sizeDelta", sizeDelta);
}

}  // namespace hop
