#pragma once
// Rope: a position-based rope between two end pins, bound in between to a control-pin body (the
// particle nearest the pin at binding follows it). Stepped by the RopeSolver it is attached to.
// Particles are in world coordinates; the rope's own object gives its world position.

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace hop {

class RopeSolver;
class Rigidbody;
class GameObject;
class SphereCollider;

// The rope solver's working copy of a rope's particles and segments, one array per coordinate.
struct RopeLanes {
    std::vector<float> x, y, z;     // particles
    std::vector<float> px, py, pz;  // and where they were at the start of the substep
    std::vector<float> ux, uy, uz;  // their motion in the substep so far
    std::vector<float> nx, ny, nz;  // segment directions (kept where a segment has no length)
    std::vector<float> len;
    std::vector<float> slack;  // 1 for a segment shorter than its rest length, in the last chain solve
};

class Rope : public Component {
public:
    HOP_COMPONENT(Rope)
    Rope();
    ~Rope() override;
    void Fields(FieldVisitor& v) override;

    // Attaches to a solver (detaching from the previous one); null detaches.
    void Attach(RopeSolver* solver);
    RopeSolver* Solver() const { return solver_.Get(); }

    GameObject* StartPin() const { return startPin_.Get(); }
    GameObject* EndPin() const { return endPin_.Get(); }
    Rigidbody* ControlPin() const { return controlPin_.Get(); }
    void SetPins(GameObject* start, GameObject* end, Rigidbody* control);

    // Settings (the shape is rebuilt at the next step when particle count or rest shape change).
    int32_t ParticleCount() const { return particleCount_; }
    void SetParticleCount(int32_t n);
    // Rest length of each segment as a share of its length at binding: above 1 the rope sags.
    float RestLengthScale() const { return restLengthScale_; }
    void SetRestLengthScale(float s);
    // Stretch compliance (inverse stiffness) of the segments; 0 is inextensible.
    float Compliance() const { return compliance_; }
    void SetCompliance(float c) { compliance_ = c < 0 ? 0 : c; }
    // Damping of the stretching rate (XPBD's beta, in seconds^-1 of stiffness): with the compliance
    // it makes the rope a damped spring.
    float StretchDamping() const { return stretchDamping_; }
    void SetStretchDamping(float d) { stretchDamping_ = d < 0 ? 0 : d; }
    // Velocity share the rope's particles lose per second.
    float Damping() const { return damping_; }
    void SetDamping(float d) { damping_ = d < 0 ? 0 : d; }
    // Half the rope's thickness: the ball's surface rests this far from the rope's centre line.
    float Thickness() const { return thickness_; }
    void SetThickness(float t) {
        thickness_ = t < 0 ? 0 : t;
        Wake();
    }
    float ParticleMass() const { return particleMass_; }
    void SetParticleMass(float m) { particleMass_ = m > 1e-4f ? m : 1e-4f; }
    float GravityScale() const { return gravityScale_; }
    void SetGravityScale(float g) {
        gravityScale_ = g;
        hasRest_ = false;
        Wake();
    }
    // Share of the way a particle between two slack segments moves, each substep, to the middle of its
    // neighbours: slack parts of the rope straighten instead of keeping whatever shape they had.
    float SlackSmoothing() const { return slackSmoothing_; }
    void SetSlackSmoothing(float s) { slackSmoothing_ = s < 0 ? 0 : s > 1 ? 1 : s; }
    // The rope runs through the control pin as through a ring: its length is shared between the two
    // halves so that both carry the same tension, instead of each half keeping the length it was bound
    // with (a pin moved sideways then left the half it moved towards slack, and a ball on it sank in).
    bool ThroughPin() const { return throughPin_; }
    void SetThroughPin(bool on) { throughPin_ = on; }
    // The fastest the rope's bound particle follows the control pin, in units per second (0: at once).
    float PinFollowSpeed() const { return pinFollowSpeed_; }
    void SetPinFollowSpeed(float s) { pinFollowSpeed_ = s < 0 ? 0 : s; }

    // World position of the rope's object.
    Vec3 Position() const;
    // Particle positions in world units, from the start pin to the end pin (empty before binding).
    const std::vector<Vec3>& Particles() const { return x_; }
    // The particles as they were when the last step began (equal to Particles() after a rebuild, and
    // until the rope's first step).
    const std::vector<Vec3>& StepStartParticles() const { return stepStart_; }
    // The rope drawn fraction (0..1) of the way through its last step, as bodies are drawn between
    // their last two step poses; a rope that jumped in that step is drawn as it is. out is resized to
    // the particle count (no allocation once it has held that many).
    void DrawnParticles(float fraction, std::vector<Vec3>& out) const;
    // Asleep: still, with still pins and no ball within reach, so the solver skips it until a ball
    // comes near or a pin moves (its particles keep their places; it wakes from rest).
    bool Asleep() const { return asleep_; }
    // Easing: nearly still, with no ball near and its pins where they were when it last lay at rest, it
    // is not solved but eased into that rest shape over a short time, and then sleeps.
    bool Easing() const { return easing_; }
    // Wakes it now (a change the solver cannot see, such as a setting); an ease hands its motion on.
    void Wake();
    // Index of the particle bound to the control pin (-1 without one).
    int32_t ControlParticle() const { return controlIndex_; }
    // Lays the particles out again along start pin - control pin - end pin, at rest.
    void Rebind();

    // Bodies in contact with the rope in the last step.
    bool IsTouching(const Rigidbody* body) const;
    bool IsTouched() const { return !touching_.empty(); }
    // A body passing up through the rope (one-way ropes let bodies through from below).
    bool IsPassing(const Rigidbody* body) const;
    bool OneWay() const { return oneWay_; }
    void SetOneWay(bool oneWay) { oneWay_ = oneWay; }
    // Leaves body alone for the next steps physics steps.
    void IgnoreBodyFor(Rigidbody* body, int32_t steps);
    bool IsIgnoring(const Rigidbody* body) const;

    // Raised when a body starts touching the rope; the rope's object also receives OnContact.
    Event<Rigidbody*> BodyEntered{"Rope.BodyEntered"};

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    friend class RopeSolver;
    struct Ignore {
        Ref<Rigidbody> body;
        int32_t steps = 0;       // left
        int32_t elapsed = 0;     // since it began
        int32_t clearAfter = 0;  // may end early once out of reach after this many steps
    };
    void IgnoreBody(Rigidbody* body, int32_t steps, int32_t clearAfter);
    // Distance from p to the rope's centre line.
    float DistanceTo(Vec3 p) const;
    // Unit vector from the nearest point of the centre line to p (zero on the line).
    Vec3 AwayFrom(Vec3 p) const;
    bool Bind();
    void PinTargets(Vec3& a, Vec3& b, Vec3& c) const;
    // Remembers the particles and pins as the rope's rest shape.
    void KeepRest();
    // Whether the pins are where they were at the remembered rest.
    bool AtRestPins() const;
    void StartEase(float duration);
    // Moves the particles along the ease to elapsed + dt; at its end the rope lies at rest and sleeps.
    void AdvanceEase(float dt);
    // The ease's velocity of particle i now.
    Vec3 EaseVelocity(size_t i) const;

    Ref<RopeSolver> solver_;
    Ref<GameObject> startPin_;
    Ref<GameObject> endPin_;
    Ref<Rigidbody> controlPin_;
    int32_t particleCount_ = 25;
    float restLengthScale_ = 1.0f;
    float compliance_ = 1e-4f;
    float damping_ = 2.0f;
    float stretchDamping_ = 3000.0f;
    float thickness_ = 0.03f;
    float particleMass_ = 0.02f;
    float gravityScale_ = 1.0f;
    float slackSmoothing_ = 0.5f;
    bool throughPin_ = false;
    float pinFollowSpeed_ = 0;
    float restTotal_ = 0;  // the sum of the segments' rest lengths

    bool bound_ = false;
    bool registered_ = false;
    bool asleep_ = false;
    bool pinsMoved_ = false;  // in this step
    int32_t stillSteps_ = 0;  // steps in a row it could have slept
    bool easing_ = false;
    bool ballNear_ = false;   // a ball's path in this step comes within the sleep margin
    bool ballClose_ = false;  // and within the wake margin
    bool free_ = false;       // no ball can reach it in this step: solved on its own
    bool settled_ = false;    // its last chain solve in this substep moved it no farther than the tolerance
    bool hasRest_ = false;
    float easeElapsed_ = 0, easeDuration_ = 0;
    std::vector<Vec3> restShape_;  // particles at rest, with the pins at restPins_
    Vec3 restPins_[3];
    std::vector<Vec3> easeFrom_, easeVel_;  // particles and their velocities as the ease began
    double cost_ = 0;                       // seconds of solver work in this step, when measured
    int32_t controlIndex_ = -1;
    std::vector<Vec3> x_;
    std::vector<Vec3> prev_;       // at the start of the substep
    std::vector<Vec3> stepStart_;  // at the start of the step
    std::vector<Vec3> v_;
    std::vector<float> w_;
    std::vector<float> wFree_;  // 1 / (1 / w): a particle's weight in the chain solve, carrying nothing
    std::vector<float> rest_;
    std::vector<float> lambda_;
    // Scratch of the chain solve.
    std::vector<float> extraMass_, weight_, diag_, upper_, lower_, rhs_, dl_;
    bool extraMassSet_ = false;  // some of extraMass_ may be other than zero
    // The chain's blocks between pinned particles (0 blocks: to be found).
    size_t chainBlocks_ = 0;
    size_t chainStart_[5] = {};
    std::vector<float> diagIn_, rhsIn_;  // the rows as they were before the chain solve's forward sweep
    RopeLanes lanes_;
    // Whether the lanes hold the particles too, or newer ones (x_ is then brought up to date before
    // anything else reads it).
    enum LanesState : uint8_t { kLanesStale, kLanesSame, kLanesAhead };
    LanesState lanesState_ = kLanesStale;
    Vec3 pinFrom_[3];  // pin positions at the start of the step, for moving pins smoothly
    Vec3 pinTo_[3];
    // The end pins' solid spheres (radius 0: none). The rope is bound to their centres, so its ends lie
    // inside them: the solver keeps a ball it carries out of them in every substep.
    Vec3 knobCenter_[2];
    float knobRadius_[2] = {0, 0};
    // The end pins' first sphere colliders (found again when a pin's object changes).
    Ref<SphereCollider> knob_[2];
    Vec3 boundsMin_, boundsMax_;
    // Boxes of runs of particles over the step (where they are, where their velocities take them and
    // where their pins go): a ball's path near the rope's box may still be far from the rope itself.
    static constexpr int kPieces = 8;
    int32_t pieceCount_ = 0;
    Vec3 pieceMin_[kPieces], pieceMax_[kPieces];
    std::vector<Ref<Rigidbody>> touching_;
    std::vector<Ref<Rigidbody>> touchingNow_;
    std::vector<Ignore> ignores_;
    // One-way rope: a body that first meets the rope from below passes through it, untouched, until
    // it is clear of the rope again; only bodies arriving from above are caught.
    bool oneWay_ = true;
    std::vector<Ref<Rigidbody>> passing_;
};

}  // namespace hop
