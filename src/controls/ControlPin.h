#pragma once
// The control pin of a rope trampoline: the body in the middle of the rope that the player pulls.
// Only the pin of the trampoline holding the ball is enabled; a disabled pin rests at its rest
// position, local (StartPos.x, StartPos.y, 0) in its trampoline (GameSettings).

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace Root::Scripts::Control {

class ControlPin final : public hop::Component {
    HOP_COMPONENT(ControlPin)
public:
    bool Enable() const { return _enable; }
    // Switching off also puts the pin back at rest, pulled or not.
    void SetEnable(bool enable);

    // The rest position, local to the pin's parent.
    static hop::Vec3 RestPosition();

private:
    void ToRest();
    bool _enable = false;
};

}  // namespace Root::Scripts::Control
