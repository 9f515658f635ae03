#pragma once
// RopeSolver: steps every rope attached to it, together with the balls lying in them, once per
// physics step just before the rigid-body world steps. One per scene; ropes attach to it.
//
// Coupling: each ball (a dynamic body with a solid sphere collider on the solver's body layers)
// near a rope is predicted as the world would move it, solved with the ropes in small substeps
// (position-based, a hard ball-versus-segment contact, the ball's last contact planes against the
// world's colliders kept too), and then given the velocity that lands the world's integration
// exactly on the solved position. A ball the rope did not touch is left alone.

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/physics/StepHook.h"

namespace hop {

class Rope;
class Rigidbody;
class SphereCollider;

class RopeSolver : public Component, private PhysicsStepHook {
public:
    HOP_COMPONENT(RopeSolver)
    RopeSolver();
    ~RopeSolver() override;
    void Fields(FieldVisitor& v) override;

    // Solver iterations in each substep, at most: a rope carrying no ball stops iterating once an
    // iteration moves none of its particles farther than iterationTolerance (units).
    int32_t Iterations() const { return iterations_; }
    void SetIterations(int32_t n) { iterations_ = n < 1 ? 1 : n; }
    float IterationTolerance() const { return iterationTolerance_; }
    void SetIterationTolerance(float d) { iterationTolerance_ = d < 0 ? 0 : d; }
    // Substeps per physics step: at least minSubsteps, more for fast balls so that a ball never moves
    // more than maxTravelPerSubstep (a fraction of its contact distance) in one substep.
    int32_t MinSubsteps() const { return minSubsteps_; }
    void SetMinSubsteps(int32_t n) { minSubsteps_ = n < 1 ? 1 : n; }
    int32_t MaxSubsteps() const { return maxSubsteps_; }
    void SetMaxSubsteps(int32_t n) { maxSubsteps_ = n < 1 ? 1 : n; }
    float MaxTravelPerSubstep() const { return maxTravelPerSubstep_; }
    // Substeps at least, in a step where a pin of any rope moves.
    int32_t MovingPinSubsteps() const { return movingPinSubsteps_; }
    void SetMovingPinSubsteps(int32_t n) { movingPinSubsteps_ = n < 1 ? 1 : n; }
    // Static friction between ball and rope: a slip shorter than this share of the contact push is undone.
    float Friction() const { return friction_; }
    void SetFriction(float f) { friction_ = f < 0 ? 0 : f; }
    // Rolling resistance: the share of the ball's velocity along the rope lost per second while it lies in one.
    float RollingResistance() const { return rollingResistance_; }
    void SetRollingResistance(float r) { rollingResistance_ = r < 0 ? 0 : r; }
    // Below restSpeed along the rope, the ball's rolling is damped at restDamping per second
    // instead, so that a ball creeping in the rope's dent settles.
    float RestSpeed() const { return restSpeed_; }
    void SetRestSpeed(float s) { restSpeed_ = s < 0 ? 0 : s; }
    float RestDamping() const { return restDamping_; }
    // A ball creeping slower than sleepSpeed in ropes whose pins are still, for sleepSteps steps in a
    // row, is held where it is until its rope or its velocity changes (0 steps: never).
    float SleepSpeed() const { return sleepSpeed_; }
    void SetSleepSpeed(float s) { sleepSpeed_ = s < 0 ? 0 : s; }
    int32_t SleepSteps() const { return sleepSteps_; }
    void SetSleepSteps(int32_t n) { sleepSteps_ = n < 0 ? 0 : n; }
    void SetRestDamping(float d) { restDamping_ = d < 0 ? 0 : d; }
    // Share of a ball's speed away from the rope lost per second while it touches it: how much the
    // rope catches rather than throws.
    float BounceDamping() const { return bounceDamping_; }
    void SetBounceDamping(float d) { bounceDamping_ = d < 0 ? 0 : d; }
    // A ball whose velocity game code replaced while it touched a rope (a launch) is not touched by
    // that rope again for launchIgnoreSteps steps, or sooner once it has been out of the rope's reach
    // after at least launchClearSteps steps.
    int32_t LaunchIgnoreSteps() const { return launchIgnoreSteps_; }
    void SetLaunchIgnoreSteps(int32_t n) { launchIgnoreSteps_ = n < 0 ? 0 : n; }
    int32_t LaunchClearSteps() const { return launchClearSteps_; }
    void SetLaunchClearSteps(int32_t n) { launchClearSteps_ = n < 0 ? 0 : n; }
    // A rope with no ball near, still pins and no particle faster than ropeSleepSpeed for
    // ropeSleepSteps steps in a row sleeps (is skipped) until a ball comes near or a pin moves (0: never).
    float RopeSleepSpeed() const { return ropeSleepSpeed_; }
    void SetRopeSleepSpeed(float s) { ropeSleepSpeed_ = s < 0 ? 0 : s; }
    int32_t RopeSleepSteps() const { return ropeSleepSteps_; }
    void SetRopeSleepSteps(int32_t n) { ropeSleepSteps_ = n < 0 ? 0 : n; }
    // A rope that could sleep but for its speed, whose pins are where they were when it last lay at
    // rest and whose particles are all slower than ropeEaseSpeed and within ropeEaseReach of that rest
    // shape, is no longer solved but eased into it over ropeEaseTime seconds, and then sleeps; a ball
    // coming near or a pin moving hands it back to the solver (0 seconds: never eased).
    float RopeEaseSpeed() const { return ropeEaseSpeed_; }
    void SetRopeEaseSpeed(float s) { ropeEaseSpeed_ = s < 0 ? 0 : s; }
    float RopeEaseReach() const { return ropeEaseReach_; }
    void SetRopeEaseReach(float d) { ropeEaseReach_ = d < 0 ? 0 : d; }
    float RopeEaseTime() const { return ropeEaseTime_; }
    void SetRopeEaseTime(float t) { ropeEaseTime_ = t < 0 ? 0 : t; }
    // The layers whose balls the ropes carry.
    uint32_t BodyLayers() const { return bodyLayers_; }
    void SetBodyLayers(uint32_t mask) { bodyLayers_ = mask; }

    const std::vector<Rope*>& Ropes() const { return ropes_; }
    // Every attached rope leaves body alone for the next steps physics steps.
    void IgnoreBodyFor(Rigidbody* body, int32_t steps);
    // Substeps used in the last step (for tuning and tests).
    int32_t LastSubsteps() const { return lastSubsteps_; }

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    // The world's step hook: the ropes are solved before Bullet steps; their notices go out after the
    // world's own.
    void BeforeWorldStep(float dt) override;
    void AfterWorldStep() override;

    friend class Rope;
    void Add(Rope* rope);
    void Remove(Rope* rope);

    struct Stamp {
        Ref<Rigidbody> body;
        uint32_t stamp = 0;
        int32_t stillSteps = 0;  // steps in a row the ball has crept slower than sleepSpeed in still ropes
    };
    struct Notice {
        Ref<Rope> rope;
        Ref<Rigidbody> body;
        Vec3 normal, point, velocity;
    };

    struct Ball {
        Ref<Rigidbody> body;
        Rigidbody* raw = nullptr;
        SphereCollider* sphere = nullptr;
        float radius = 0;
        float invMass = 0;
        Vec3 start;    // position before the step
        Vec3 pos;      // solved position
        Vec3 prev;     // position at the start of the substep
        Vec3 vel;      // solved velocity
        Vec3 accel;    // gravity and forces over the step
        Vec3 landing;  // velocity the world should end the step with
        Vec3 lo, hi;   // box of its predicted path over the step
        int32_t planeCount = 0;
        Vec3 planePoint[4];
        Vec3 planeNormal[4];
        bool touched = false;  // a rope pushed it in this step
        bool touchedSub = false;
        Vec3 pushSub;     // normal push of this substep (for friction)
        Vec3 ropeVelSub;  // velocity of the rope where it touched
        // Contacts of the current iteration: the ball rides on these segment points.
        static constexpr int kMaxContacts = 4;
        int32_t contactCount = 0;
        Rope* contactRope[kMaxContacts] = {};
        int32_t contactSegment[kMaxContacts] = {};
        float contactT[kMaxContacts] = {};
        Vec3 contactNormal[kMaxContacts];
        Vec3 contactBefore[kMaxContacts];
    };
    // One iteration of the rope's distance constraints; returns how far it moved a particle at most.
    float SolveChain(Rope& r, float h);
    // The chain solve, unless the rope has settled in this substep.
    void Iterate(Rope& r, float h);
    // Writes the chain solve's lanes back into the rope's particles where they are ahead of them.
    static void SyncParticles(Rope& r);
    static void ShareLengthThroughPin(Rope& r);
    void Gather(float dt);
    void Substep(float h, float alpha);
    void SolveContacts(Ball& b, Rope& r, float h);
    void EndStep(float dt);
    bool RopesStillUnder(const Ball& b) const;
    // Whether a ball's path over the step comes within margin of the rope's box (beyond its reach).
    static bool Near(const Ball& b, const Rope& r, float margin);
    // Whether the box lo-hi comes within m of the rope's box.
    static bool Overlaps(Vec3 lo, Vec3 hi, const Rope& r, float m);
    // The boxes of the rope's pieces over the step, and whether the box lo-hi comes within m of one.
    static void PieceBoxes(Rope& r, float dt);
    static bool NearPieces(Vec3 lo, Vec3 hi, const Rope& r, float m);
    void WakeOrKeepAsleep(Rope& r);
    // Out of every ball's reach, the rope lets go of the balls that passed up through it, as it would
    // once they were out of its reach.
    void ForgetPassing(Rope& r);
    // One substep's start for a rope: its particles move on with their velocities, its pins to alpha of
    // the way through the step.
    static void Integrate(Rope& r, float h, float alpha, Vec3 g);
    // A substep's end: the particles' velocities from their move.
    static void TakeVelocities(Rope& r, float h);
    // A rope no ball can reach in this step, stepped alone.
    void StepFree(Rope& r, float dt);
    // Whether the rope is solved with the balls in the shared substeps.
    static bool Solved(const Rope& r);
    void SleepIfQuiet(Rope& r, float dt);

    int32_t iterations_ = 8;
    float iterationTolerance_ = 2e-5f;
    int32_t minSubsteps_ = 4;
    int32_t maxSubsteps_ = 16;
    int32_t movingPinSubsteps_ = 8;
    float maxTravelPerSubstep_ = 0.5f;
    float friction_ = 1.0f;
    float rollingResistance_ = 5.0f;
    float bounceDamping_ = 40.0f;
    float restSpeed_ = 0.5f;
    float restDamping_ = 50.0f;
    float sleepSpeed_ = 0.08f;
    int32_t sleepSteps_ = 25;
    int32_t launchIgnoreSteps_ = 15;
    int32_t launchClearSteps_ = 4;
    uint32_t bodyLayers_ = 0xffffffffu;
    float ropeSleepSpeed_ = 0.05f;
    int32_t ropeSleepSteps_ = 10;
    float ropeEaseSpeed_ = 2.0f;
    float ropeEaseReach_ = 0.25f;
    float ropeEaseTime_ = 0.25f;
    Vec3 lastGravity_;

    std::vector<Rope*> ropes_;
    std::vector<Ball> balls_;
    std::vector<Stamp> stamps_;
    std::vector<Notice> notices_;
    int32_t lastSubsteps_ = 0;
    bool registered_ = false;
};

}  // namespace hop
