/*
 * Gathers the rope, its solver and the control pin from the child objects, then answers position
 * questions from the two end pins. Positions are read from the pins' transforms on each call, so
 * the results follow pins that move.
 */
#include "controls/GenericTrampoline.h"

#include "controls/ControlPin.h"
#include "core/GameManager.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts::Control {

HOP_REGISTER_COMPONENT(GenericTrampoline);

namespace {
// An unset pin reads as (0, 0), which the span and height getters then use like a real position.
hop::Vec2 WorldXY(const hop::Ref<hop::GameObject>& pin) {
    const hop::GameObject* o = pin.Get();
    if (!o) return {};
    hop::Vec3 p = o->GetTransform().Position();
    return {p.x, p.y};
}
}  // namespace

void GenericTrampoline::Fields(hop::FieldVisitor& v) {
    v("leftPin", leftPin);
    v("rightPin", rightPin);
}

void GenericTrampoline::OnValidate() {
    _rope = GetGameObject()->GetComponentInChildren<hop::Rope>(true);
    hop::Rope* rope = _rope.Get();
    _ropeSolver = rope ? rope->GetGameObject()->GetComponent<hop::RopeSolver>() : nullptr;
    _controlPin = GetGameObject()->GetComponentInChildren<ControlPin>(true);
}

void GenericTrampoline::OnCreated() {
    // Has to run first: both the attach and the pin switch below use references it fills, and
    // silently do nothing while those are empty.
    OnValidate();
    if (hop::Rope* rope = _rope.Get()) rope->Attach(GameManager::MainRopeSolver.Get());
    DisableControlPin();
}

hop::Vec2 GenericTrampoline::GetLeftPinPos() const { return WorldXY(leftPin); }
hop::Vec2 GenericTrampoline::GetRightPinPos() const { return WorldXY(rightPin); }

// Pins at x = -1 and x = 3 give 2; swapped pins would give -2.
float GenericTrampoline::GetRadius() const { return (GetRightPinPos().x - GetLeftPinPos().x) * 0.5f; }

float GenericTrampoline::GetHeighestYPos() const {
    float l = GetLeftPinPos().y, r = GetRightPinPos().y;
    return l > r ? l : r;
}

void GenericTrampoline::EnableControlPin() {
    if (ControlPin* pin = _controlPin.Get()) pin->SetEnable(true);
}

void GenericTrampoline::DisableControlPin() {
    if (ControlPin* pin = _controlPin.Get()) pin->SetEnable(false);
}

}  // namespace Root::Scripts::Control
