#pragma once
// The sound an element makes when the ball meets it, as template data beside the element's own
// component. It hears the same moments the element acts on:
//   - a solid contact is recorded and sounds at the object's next physics step, as the element's
//     pulse and effect do (several contacts within one step sound once, with the last contact's data);
//   - the ball entering a trigger likewise, or at once with `atOnce` (coins, which act at once);
//   - with a `rope`, the ball coming down onto that rope after at least `minAirTime` seconds off it
//     sounds at the next step (a trampoline's catch; a ball lifting off for a moment during a pull is
//     not caught).
// The impact speed sets the loudness: the ball's speed into the surface (along the contact normal), or
// along `direction` for triggers and ropes (a zero direction takes the whole speed); below `minSpeed`
// nothing sounds, from there it grows to full at `fullSpeed` (0: always full). Plays that follow each
// other within `stepWindow` seconds, from any object playing the same sound, climb `pitchSteps` steps
// up the cue's pitch range and stay on the top one (coins picked in a row); `once` sounds the first time
// only (the goal); a contact within `cooldown` seconds of the last sound stays silent (a ball settling
// on a rope touches it again and again).

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/rope/Rope.h"
#include "platform/services/SoundCue.h"

namespace Root::Scripts::Elements {

class SoundOnContact final : public hop::Component {
public:
    HOP_COMPONENT(SoundOnContact)
    hop::SoundCue sound;
    float minSpeed = 0;
    float fullSpeed = 0;
    hop::Vec2 direction;
    int32_t pitchSteps = 0;
    float stepWindow = 0.6f;
    bool once = false;
    bool atOnce = false;
    float cooldown = 0;
    hop::Ref<hop::Rope> rope;
    float minAirTime = 0.4f;

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnContact(const hop::Collision& collision) override;
    void OnTrigger(hop::Collider& other) override;
    void OnPhysicsStep() override;

    // The loudness (0..1) a hit at this speed sounds at; 0 below minSpeed.
    float Loudness(float speed) const;

private:
    float SpeedAlong(hop::Vec3 velocity) const;
    void Sound(float speed);

    bool _activate = false;
    float _speed = 0;
    bool _played = false;
    double _lastPlay = -1e9;
    bool _onRope = false;
    float _airTime = 0;
    hop::Vec3 _ballVelocity;  // at the last step, before the rope answered it
};

}  // namespace Root::Scripts::Elements
