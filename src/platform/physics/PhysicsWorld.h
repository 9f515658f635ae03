#pragma once
// The process-wide Bullet world behind Rigidbody, Collider and Physics. Internal to the platform:
// game code uses the component headers and Physics.h.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/physics/StepHook.h"

namespace hop {

class Rigidbody;
class Collider;

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// What a Bullet collision object stands for (its user index).
enum ObjectKind : int { kKindBody = 1, kKindCollider = 2 };
// A collider's own object's second user index: kBoxSet once a step has set its box; anything else
// (it was just added) has the next step set it. A kinematic body's: kBoxSet while the box a step set is
// still its box (cleared whenever its placement, shape or kind changes).
inline constexpr int kBoxSet = 1;

// Where physics time goes, added up while PhysicsWorld::costs points at one (benchmarks; off in play).
struct StepCosts {
    int64_t steps = 0;
    double bullet = 0;    // seconds in Bullet's own step
    double ropes = 0;     // seconds in the pre-step hooks (the rope solvers), all of it
    double carrying = 0;  // of that, the work of ropes that touched a ball in the step
    double idle = 0;      // and of awake ropes that touched none
};

class PhysicsWorld final : public EngineSystem {
public:
    static inline StepCosts* costs = nullptr;

    // The world, created and added to the engine loop on first use.
    static PhysicsWorld& Get();
    // Null until something made the world.
    static PhysicsWorld* IfExists();

    btDiscreteDynamicsWorld& Dynamics() { return *world_; }

    void AddBody(Rigidbody* body);
    void RemoveBody(Rigidbody* body);
    void AddCollider(Collider* collider);  // a collider with its own collision object
    void RemoveCollider(Collider* collider);
    // Called before a collision object is added to the Bullet world: the first one after a scene
    // unload that left the world empty finds it as a new world is (see OnSceneUnload).
    void BeforeAdd() {
        if (startOver_) StartOver();
    }
    // Hooks run in the order they were added; adding one twice keeps the first place.
    void AddStepHook(PhysicsStepHook* hook);
    void RemoveStepHook(PhysicsStepHook* hook);
    const std::vector<Rigidbody*>& Bodies() const { return bodies_; }
    const std::vector<Collider*>& AllColliders() const { return colliders_; }

    void PhysicsStep(float dt) override { Step(dt); }
    void OnSceneUnload() override;
    void Step(float dt);
    int64_t StepCount() const { return stepCount_; }

    Vec3 Gravity() const { return gravity_; }
    void SetGravity(Vec3 g);
    uint32_t masks[32];

    // Whether two collision objects may touch (layers, switches, same object).
    bool ShouldCollide(const btCollisionObject* a, const btCollisionObject* b) const;
    static Collider* ColliderOf(const btCollisionObject* o, int childIndex);

    // Touch hysteresis: a pair starts touching at distance <= 0 and keeps touching up to this gap.
    static constexpr float kKeepTouching = 0.02f;

private:
    PhysicsWorld();
    ~PhysicsWorld() override;
    void SyncIn(float dt);
    void WriteBack();
    void ScanContacts();
    void Deliver();
    void StartOver();

    struct PairKey {
        uint64_t a = 0, b = 0;
        bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
    };
    struct Touch {
        PairKey key;
        Collider* ca;  // a = the collider with the smaller key
        Collider* cb;
        Vec3 pointOnA, pointOnB;
        Vec3 normalIntoA;
        float distance;
    };
    struct Notice {
        Ref<Collider> self, other;
        Vec3 normal, point, relativeVelocity;
        bool trigger;
    };

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    // Sphere against box by Bullet's own closest-point test (kept while the dispatcher lives).
    std::unique_ptr<btCollisionAlgorithmCreateFunc> sphereBox_, boxSphere_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btOverlappingPairCache> pairs_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    int rebalanceAt_ = 256;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> colliders_;
    std::vector<PhysicsStepHook*> hooks_;
    std::vector<Touch> touches_;
    std::vector<PairKey> previous_;
    std::vector<PairKey> current_;
    std::vector<Notice> notices_;
    Vec3 gravity_{0, -9.81f, 0};
    int64_t stepCount_ = 0;
    bool stepping_ = false;
    bool startOver_ = false;
};

}  // namespace hop
