#include "controls/ControlPin.h"

#include "core/GameSettings.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/physics/Rigidbody.h"

namespace Root::Scripts::Control {

HOP_REGISTER_COMPONENT(ControlPin);

hop::Vec3 ControlPin::RestPosition() {
    const GameSettings* settings = GameSettings::Instance();
    hop::Vec2 p = settings ? settings->StartPos() : hop::Vec2{};
    return {p.x, p.y, 0};
}

void ControlPin::SetEnable(bool enable) {
    _enable = enable;
    if (!enable) ToRest();
}

void ControlPin::ToRest() {
    hop::Transform& t = transform();
    hop::Vec3 local = RestPosition();
    if (hop::Rigidbody* body = gameObject()->GetComponent<hop::Rigidbody>(); body && body->IsActiveAndEnabled()) {
        hop::Transform* parent = t.Parent();
        body->SetPosition(parent ? parent->TransformPoint(local) : local);
    } else {
        t.SetLocalPosition(local);
    }
}

}  // namespace Root::Scripts::Control
