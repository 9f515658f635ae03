#pragma once
// RectTransform: an element's rectangle on the 1080 x 1920 reference screen (origin bottom-left, y up,
// the same pixels as hop::Input). The rectangle is laid out in the parent's rectangle:
//   anchorMin / anchorMax  fractions of the parent's rectangle the element's corners are tied to
//   pivot                  the point of the element (fractions of its own size) that anchoredPosition
//                          places and that scaling keeps in place
//   anchoredPosition       pivot offset from the anchors' reference point, in reference pixels; it is the
//                          x, y of the object's local position, so a local move or path tween moves it
//   sizeDelta              size minus the anchors' span, in reference pixels (the size when the anchors meet)
// The object's local scale scales the element and its children about the pivot; rotation is not used.
// A root canvas covers the whole reference screen; an object inside a canvas without a RectTransform
// fills its parent's rectangle.

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace hop {

struct UiRect {
    Vec2 min, max;
    constexpr Vec2 Size() const { return max - min; }
    constexpr float Width() const { return max.x - min.x; }
    constexpr float Height() const { return max.y - min.y; }
    constexpr Vec2 Center() const { return (min + max) * 0.5f; }
    // Edges count as inside.
    constexpr bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    constexpr bool operator==(const UiRect&) const = default;
};

// Where an element's layout space lands on the screen: screen = offset + scale * local (per axis).
struct UiSpace {
    Vec2 scale{1, 1};
    Vec2 offset;
    constexpr Vec2 Apply(Vec2 p) const { return {offset.x + scale.x * p.x, offset.y + scale.y * p.y}; }
    // Screen to layout space (a zero scale maps everything to the offset's preimage 0).
    constexpr Vec2 Unapply(Vec2 p) const {
        return {scale.x != 0 ? (p.x - offset.x) / scale.x : 0, scale.y != 0 ? (p.y - offset.y) / scale.y : 0};
    }
    UiRect Apply(const UiRect& r) const {
        Vec2 a = Apply(r.min), b = Apply(r.max);
        return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    }
};

class RectTransform : public Component {
public:
    HOP_COMPONENT(RectTransform)
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};

    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);

    // The element's rectangle in the parent's layout space, given the parent's rectangle there.
    static UiRect LayoutIn(const UiRect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                           Vec2 sizeDelta);

    // Size in layout pixels (before scale).
    Vec2 Size() const;
    // Sets sizeDelta so that the size becomes size with the current anchors.
    void SetSize(Vec2 size);
    // On the screen, in reference pixels, after the scales of the element and its ancestors.
    UiRect ScreenRect() const;
    Vec2 ScreenPivot() const;
    // The anchored position that puts the pivot at a screen point (reference pixels), with the parent's
    // layout as it is now: a screen point to a position in the parent (the reward flight's ends).
    Vec2 AnchoredPositionAt(Vec2 screenPoint) const;
    // The pivot on the world plane z = 0, as the UI camera view maps the screen (UiSystem::ScreenToWorld).
    Vec3 WorldPosition() const;

    void Fields(FieldVisitor& v) override;
};

// Layout of any object: its rectangle in its own layout space and where that space lands on the screen.
// Returns false when the object is in no canvas (it is then laid out as a root canvas).
bool ResolveLayout(const GameObject& obj, UiRect& rect, UiSpace& space);

// One step of layout: the child's rectangle and space from its parent's (rt may be null: fill the parent).
// pivotPoint, when given, receives the child's pivot in its layout space.
void LayoutChild(const UiRect& parentRect, const UiSpace& parentSpace, const GameObject& child, const RectTransform* rt,
                 UiRect& rect, UiSpace& space, Vec2* pivotPoint = nullptr);
// The space of a child scaled by s about pivotPoint inside the parent's space.
UiSpace ScaledSpace(const UiSpace& parentSpace, Vec2 pivotPoint, Vec2 s);

// The reference screen's rectangle.
UiRect ScreenRectOfReference();

}  // namespace hop
