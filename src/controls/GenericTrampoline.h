#pragma once
// A rope trampoline: a rope strung between two end pins with a control pin between them, and a
// trigger volume on the root object by which the ball learns which trampoline it lies on. The
// component only holds its parts, attaches the rope to the game's rope solver and switches the pin.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/rope/Rope.h"
#include "platform/rope/RopeSolver.h"

namespace Root::Scripts::Control {

class ControlPin;

class GenericTrampoline : public hop::Component {
public:
    HOP_COMPONENT(GenericTrampoline)
    hop::Rope* Rope() const { return _rope.Get(); }
    ControlPin* GetControlPin() const { return _controlPin.Get(); }

    // World x, y of the end pins.
    hop::Vec2 GetLeftPinPos() const;
    hop::Vec2 GetRightPinPos() const;
    // Half the horizontal span between the end pins (the right pin is taken to lie to the right).
    float GetRadius() const;
    // World y of the higher end pin.
    float GetHeighestYPos() const;

    void EnableControlPin();
    // Also returns the pin to rest.
    void DisableControlPin();

    void Fields(hop::FieldVisitor& v) override;
    // Attaches the rope to GameManager's solver; every trampoline starts with its pin off and at rest.
    void OnCreated() override;

protected:
    // Finds the rope, its object's solver (if any) and the control pin among the children.
    virtual void OnValidate();

    hop::Ref<hop::Rope> _rope;
    hop::Ref<hop::RopeSolver> _ropeSolver;
    hop::Ref<hop::GameObject> leftPin;
    hop::Ref<hop::GameObject> rightPin;

private:
    hop::Ref<ControlPin> _controlPin;
};

}  // namespace Root::Scripts::Control
