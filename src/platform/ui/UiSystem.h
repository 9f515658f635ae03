#pragma once
// UiSystem: the process-wide UI service. Each frame it routes the pointer events of hop::Input to the
// UI's pointer handlers (see PointerHandler.h) and walks the visible canvases for drawing. It is added
// to the engine loop at start-up.
//
// Order on screen: root canvases by sortingOrder, then creation; inside a canvas, depth-first in
// hierarchy order, so children lie over their parent and later siblings over earlier ones.

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/RectTransform.h"

namespace hop {

class Canvas;
class Component;
class Graphic;
class PointerHandler;
class UiPainter;

// A visible graphic as the walk finds it.
struct UiVisit {
    Graphic* graphic = nullptr;
    UiRect screenRect;     // the graphic's rectangle on the screen, in reference pixels (hit testing)
    UiRect drawRect;       // where it is drawn (the same as screenRect)
    Vec2 drawPivot;        // its pivot as drawn
    Vec2 drawScale{1, 1};  // the scale it is drawn at (the product of the scales above and its own)
    float alpha = 1;       // colour alpha times the group alphas above
    bool blocksRaycasts = true;
};

class UiSystem final : public EngineSystem {
public:
    static UiSystem& Instance();

    void BeginFrame() override;
    void OnSceneUnload() override;

    // The topmost raycast target under a screen point, or null.
    Graphic* Raycast(Vec2 screenPoint);
    // The component that took the gesture in progress, or null.
    Component* PressedHandler() const { return pressed_.Get(); }

    // Calls fn for every enabled graphic of the visible canvases, bottom to top.
    using Visitor = void (*)(void* context, const UiVisit& visit);
    void Walk(Visitor fn, void* context);

    // Draws the visible canvases, bottom to top (the render layer calls it after the world).
    void Draw(UiPainter& painter);
    // A hidden UI is not drawn (the level editor shows the world alone); canvases keep their state.
    void SetHidden(bool hidden) { hidden_ = hidden; }
    bool Hidden() const { return hidden_; }

    // Reference pixels to the world plane z = 0 and back, through the main camera (without one, a view
    // 10 units high centred on the origin).
    static Vec3 ScreenToWorld(Vec2 screenPoint);
    static Vec2 WorldToScreen(Vec3 worldPoint);

private:
    bool hidden_ = false;
    friend class Canvas;
    void Register(Canvas* c);
    void Unregister(Canvas* c);
    void SortCanvases();
    void Press(Vec2 position);
    void Move(Vec2 position);
    void Release(Vec2 position);

    std::vector<Canvas*> canvases_;  // enabled canvases, root and nested
    Ref<Component> pressed_;
    PointerHandler* pressedHandler_ = nullptr;
    Vec2 pressPosition_;
    Vec2 lastPosition_;
};

// The first enabled PointerHandler component on obj or its ancestors, or null.
Component* FindPointerHandler(GameObject* obj);

// True when obj is active and lies in a canvas that is drawn (every canvas on it and above it enabled).
bool IsShownOnCanvas(const GameObject& obj);
// The object's rectangle on the screen, in reference pixels (objects without a RectTransform fill their
// parent's).
UiRect ScreenRectOf(const GameObject& obj);
// True when a press at the centre of handler's rectangle would reach another handler or nothing (a
// blocker, popup or anything else on top covers it).
bool IsCovered(Component& handler);

}  // namespace hop
