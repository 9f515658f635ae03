#pragma once
// Gives an item a springy scale punch when any body hits it; hits during a punch are ignored.

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"

namespace Root::Scripts::Elements {

class Shaker final : public hop::Component {
    HOP_COMPONENT(Shaker)
public:
    hop::Transform* TR() const;
    void SetTR(hop::Transform* t);
    hop::Vec3 Vector3() const { return vector3; }
    void SetVector3(hop::Vec3 v) { vector3 = v; }
    float Duration() const { return duration; }
    void SetDuration(float v) { duration = v; }
    int32_t Vibration() const { return vibration; }
    void SetVibration(int32_t v) { vibration = v; }
    float Elasticity() const { return elasticity; }
    void SetElasticity(float v) { elasticity = v; }
    bool Use() const { return use; }
    void SetUse(bool v) { use = v; }

    // Starts a punch unless one is playing.
    void Launch();

    void Fields(hop::FieldVisitor& v) override;
    void OnContact(const hop::Collision& collision) override;
    void OnDestroyed() override;

private:
    hop::Ref<hop::GameObject> tr;
    // Added to the scale at the punch's peak.
    hop::Vec3 vector3;
    float duration = 0;
    int32_t vibration = 0;
    // 0..1: how far the punch swings back past the rest scale.
    float elasticity = 0;
    bool use = false;
    hop::Tween _tweener;
};

}  // namespace Root::Scripts::Elements
