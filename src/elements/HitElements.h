#pragma once
// Elements that only give a light haptic pulse when the ball hits them, and the two that also play a
// hit effect where the ball was at the moment of contact. A contact records a request; the element's
// next physics step carries it out, so several contacts within one step give one effect, with the data
// of the last.

#include "elements/VisualEffect.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace Root::Scripts::Elements {

class PulseElement : public hop::Component {
public:
    void OnContact(const hop::Collision& collision) override;
    void OnPhysicsStep() override;

protected:
    PulseElement() = default;
    bool _activate = false;
};

class Basket final : public PulseElement {
public:
    HOP_COMPONENT(Basket)
};

class Pin final : public PulseElement {
public:
    HOP_COMPONENT(Pin)
};

class Ring final : public PulseElement {
public:
    HOP_COMPONENT(Ring)
};

class Star final : public PulseElement {
public:
    HOP_COMPONENT(Star)
};

class HitEffectElement : public hop::Component {
public:
    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnContact(const hop::Collision& collision) override;
    void OnPhysicsStep() override;

protected:
    HitEffectElement() = default;
    bool _activate = false;
    hop::Vec3 _position;
    hop::Ref<VisualEffect> _visualEffect;
};

class Platform final : public HitEffectElement {
public:
    HOP_COMPONENT(Platform)
};

class Wall final : public HitEffectElement {
public:
    HOP_COMPONENT(Wall)
};

}  // namespace Root::Scripts::Elements
