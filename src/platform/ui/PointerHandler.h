#pragma once
// Pointer events of the UI. A component handles them by also deriving from PointerHandler:
//
//   class ControlPanel : public hop::Component, public hop::PointerHandler {
//       void OnPointerDown(const hop::PointerEventData& e) override;
//       void OnDrag(const hop::PointerEventData& e) override;
//       void OnPointerUp(const hop::PointerEventData& e) override;
//   };
//
// A press goes to the topmost raycast target under the pointer; from there it climbs the hierarchy to the
// first enabled component that is a PointerHandler, which takes the gesture: every move while pressed
// comes as OnDrag and the release as OnPointerUp, wherever the pointer is; OnPointerClick follows the
// release when the release lands on the same handler. A press whose topmost target has no handler above
// it goes nowhere (that is how a blocker swallows touches). Handlers run inside the frame's input step,
// before the first-frame and physics hooks.

#include "platform/engine/Math.h"

namespace hop {

struct PointerEventData {
    Vec2 position;       // reference pixels, origin bottom-left, y up
    Vec2 delta;          // movement since the previous event of this gesture (zero on the press)
    Vec2 pressPosition;  // where the gesture began
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
};

}  // namespace hop
