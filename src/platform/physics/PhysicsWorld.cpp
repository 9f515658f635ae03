#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

namespace hop {

namespace {

PhysicsWorld* g_world = nullptr;

uint64_t KeyOf(const Object* o) { return (static_cast<uint64_t>(o->Slot()) << 32) | o->Gen(); }

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (g_world && !g_world->ShouldCollide(a, b)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Bullet's own deterministic pass over the pairs sorts a fresh copy every step (an allocation per
// step); this one keeps its copy.
class SortedPairCache final : public btHashedOverlappingPairCache {
public:
    SortedPairCache() { sorted_.reserve(1024); }
    using btHashedOverlappingPairCache::processAllOverlappingPairs;
    void processAllOverlappingPairs(btOverlapCallback* callback, btDispatcher* dispatcher,
                                    const btDispatcherInfo& info) override {
        if (!info.m_deterministicOverlappingPairs) {
            btHashedOverlappingPairCache::processAllOverlappingPairs(callback, dispatcher);
            return;
        }
        btBroadphasePairArray& pairs = getOverlappingPairArray();
        sorted_.clear();
        for (int i = 0; i < pairs.size(); ++i) sorted_.push_back(pairs[i]);
        std::sort(sorted_.begin(), sorted_.end(), [](const btBroadphasePair& a, const btBroadphasePair& b) {
            int a0 = a.m_pProxy0 ? a.m_pProxy0->getUid() : -1, b0 = b.m_pProxy0 ? b.m_pProxy0->getUid() : -1;
            if (a0 != b0) return a0 < b0;
            int a1 = a.m_pProxy1 ? a.m_pProxy1->getUid() : -1, b1 = b.m_pProxy1 ? b.m_pProxy1->getUid() : -1;
            return a1 < b1;
        });
        for (const btBroadphasePair& p : sorted_) {
            btBroadphasePair* live = findPair(p.m_pProxy0, p.m_pProxy1);
            if (live && callback->processOverlap(*live)) removeOverlappingPair(p.m_pProxy0, p.m_pProxy1, dispatcher);
        }
    }

private:
    std::vector<btBroadphasePair> sorted_;
};

}  // namespace

namespace physics_detail {

// A collider's own collision object (no rigidbody) has its box refreshed by Collider::SyncOwnObject
// whenever it moves or is scaled, so after its first pass Bullet's pass over every object each step
// finds the same box for all the others. For those only what setting an unchanged box does to the
// broadphase is done: the proxy is listed in the current stage again (a proxy left out of it for two
// steps would move to the broadphase's fixed tree with a tighter box, and pairs would come and go at
// other times). The first pass after the object is added still sets its box: the one it was added
// with has no room for the contact threshold.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(btDispatcher* dispatcher, btDbvtBroadphase* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), broadphase_(broadphase) {}

    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
            auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
            // Dynamic bodies always; a kinematic body's box is the same as long as it is not moved.
            const bool body = o->getInternalType() == btCollisionObject::CO_RIGID_BODY;
            const bool kept = !body || o->isKinematicObject();
            if (!kept || !proxy || proxy->stage == btDbvtBroadphase::STAGECOUNT || o->getUserIndex2() != kBoxSet) {
                updateSingleAabb(o);
                o->setUserIndex2(kept ? kBoxSet : 0);
            } else {
                Relist(proxy);
            }
        }
    }

    // Bullet's pass, except that a kinematic body standing where the last step left it is given the
    // velocities worked out the last time it stood at these very bits for a step of this length: the
    // pass is a function of those two transforms and the step alone, and each still control pin cost a
    // rotation difference with its axis and angle every step.
    void saveKinematicState(btScalar step) override {
        static_assert(sizeof(btTransform) == sizeof(Rigidbody::KinematicRest::at));
        static_assert(sizeof(btVector3) == sizeof(Rigidbody::KinematicRest::linear));
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
            if (!body || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
            if (body->getUserIndex() != kKindBody || step == 0 || body->getMotionState()) {
                body->saveKinematicState(step);
                continue;
            }
            Rigidbody::KinematicRest& rest = static_cast<Rigidbody*>(body->getUserPointer())->kinematicRest_;
            const btTransform& at = body->getWorldTransform();
            const bool still = std::memcmp(&at, &body->getInterpolationWorldTransform(), sizeof at) == 0;
            if (still && rest.valid && rest.step == step && std::memcmp(&at, rest.at, sizeof at) == 0) {
                btVector3 linear, angular;
                std::memcpy(&linear, rest.linear, sizeof linear);
                std::memcpy(&angular, rest.angular, sizeof angular);
                body->setLinearVelocity(linear);
                body->setAngularVelocity(angular);
                body->setInterpolationLinearVelocity(linear);
                body->setInterpolationAngularVelocity(angular);
                continue;
            }
            body->saveKinematicState(step);
            if (!still) continue;
            std::memcpy(rest.at, &at, sizeof at);
            std::memcpy(rest.linear, &body->getLinearVelocity(), sizeof rest.linear);
            std::memcpy(rest.angular, &body->getAngularVelocity(), sizeof rest.angular);
            rest.step = step;
            rest.valid = true;
        }
    }

private:
    // As btDbvtBroadphase::setAabb lists a proxy: unlinked from its stage, put first in the current one.
    void Relist(btDbvtProxy* p) {
        btDbvtProxy*& from = broadphase_->m_stageRoots[p->stage];
        if (p->links[0]) p->links[0]->links[1] = p->links[1];
        else from = p->links[1];
        if (p->links[1]) p->links[1]->links[0] = p->links[0];
        btDbvtProxy*& to = broadphase_->m_stageRoots[broadphase_->m_stageCurrent];
        p->stage = broadphase_->m_stageCurrent;
        p->links[0] = nullptr;
        p->links[1] = to;
        if (to) to->links[0] = p;
        to = p;
    }

    btDbvtBroadphase* broadphase_;
};

}  // namespace physics_detail

using physics_detail::DynamicsWorld;

PhysicsWorld& PhysicsWorld::Get() {
    if (!g_world) {
        // Lives for the whole run: bodies of any later scene use the same world.
        g_world = new PhysicsWorld();
        Engine::AddSystem(g_world);
    }
    return *g_world;
}

PhysicsWorld* PhysicsWorld::IfExists() { return g_world; }

PhysicsWorld::PhysicsWorld() {
    // Bullet's own pools of contact manifolds and collision algorithms have every element written
    // through when the world is made (its defaults, 4,096 each, are 4.5 MB of page faults at start).
    // They hold one each here: beyond them Bullet takes its blocks from the free lists
    // (BulletMemory.cpp), which keep room for as many and write a block only when it is first used;
    // where a block comes from changes no result.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 1;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 1;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    // Bullet's default pairs a sphere with a box through its general convex test (GJK and EPA), a
    // third of its step here; its sphere-box test finds the same contact directly.
    sphereBox_ = std::make_unique<btSphereBoxCollisionAlgorithm::CreateFunc>();
    boxSphere_ = std::make_unique<btSphereBoxCollisionAlgorithm::CreateFunc>();
    boxSphere_->m_swapped = true;
    dispatcher_->registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, sphereBox_.get());
    dispatcher_->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, boxSphere_.get());
    dispatcher_->registerClosestPointsCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, sphereBox_.get());
    dispatcher_->registerClosestPointsCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, boxSphere_.get());
    dispatcher_->setNearCallback(&NearCallback);
    pairs_ = std::make_unique<SortedPairCache>();
    broadphase_ = std::make_unique<btDbvtBroadphase>(pairs_.get());
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->setGravity(ToBt(gravity_));
    world_->getDispatchInfo().m_deterministicOverlappingPairs = true;
    world_->getSolverInfo().m_splitImpulse = 1;
    for (uint32_t& m : masks) m = 0xffffffffu;
    bodies_.reserve(64);
    colliders_.reserve(256);
    touches_.reserve(256);
    previous_.reserve(256);
    current_.reserve(256);
    notices_.reserve(64);
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(Vec3 g) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
    for (Rigidbody* b : bodies_) b->ApplyFlags();
}

void PhysicsWorld::AddBody(Rigidbody* body) {
    if (body->listIndex_ >= 0) return;
    body->listIndex_ = static_cast<int32_t>(bodies_.size());
    bodies_.push_back(body);
}

void PhysicsWorld::RemoveBody(Rigidbody* body) {
    if (body->listIndex_ < 0) return;
    size_t i = static_cast<size_t>(body->listIndex_);
    bodies_[i] = bodies_.back();
    bodies_[i]->listIndex_ = static_cast<int32_t>(i);
    bodies_.pop_back();
    body->listIndex_ = -1;
}

void PhysicsWorld::AddCollider(Collider* c) {
    if (c->listIndex_ >= 0) return;
    // Bullet's tree inserts each proxy next to its nearest neighbour, so proxies added in order (a level's
    // items, built row by row) chain into one deep branch and every later insert walks all of it. The
    // tree is rebuilt balanced whenever it has grown by a quarter since the last rebuild: the rebuilds
    // add up to a few times one rebuild of the final tree, and a chain never grows past a quarter's worth.
    btDbvt& tree = broadphase_->m_sets[0];
    if (tree.m_leaves >= rebalanceAt_) {
        tree.optimizeTopDown();
        rebalanceAt_ = std::max(tree.m_leaves + tree.m_leaves / 4, 256);
    }
    c->listIndex_ = static_cast<int32_t>(colliders_.size());
    colliders_.push_back(c);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    if (c->listIndex_ < 0) return;
    size_t i = static_cast<size_t>(c->listIndex_);
    colliders_[i] = colliders_.back();
    colliders_[i]->listIndex_ = static_cast<int32_t>(i);
    colliders_.pop_back();
    c->listIndex_ = -1;
}

void PhysicsWorld::AddStepHook(PhysicsStepHook* h) {
    if (std::find(hooks_.begin(), hooks_.end(), h) == hooks_.end()) hooks_.push_back(h);
}

void PhysicsWorld::RemoveStepHook(PhysicsStepHook* h) {
    hooks_.erase(std::remove(hooks_.begin(), hooks_.end(), h), hooks_.end());
}

void PhysicsWorld::OnSceneUnload() {
    // The scene's objects remove their bodies as they go; what touched what is forgotten now.
    previous_.clear();
    touches_.clear();
    notices_.clear();
    startOver_ = true;
}

void PhysicsWorld::StartOver() {
    // Bodies re-added while the scene's objects are destroyed come before the world is empty.
    if (world_->getNumCollisionObjects() != 0) return;
    startOver_ = false;
    // An emptied world still holds what the last scene's play left: the broadphase's trees (their
    // incremental optimisation path, the stage cycle, free nodes), the proxy ids that order the pairs,
    // the solver's seed and our rebalancing point. Pairs come and go, and manifolds are listed, in an
    // order that follows all of these, so the next scene played differently after another one than
    // in a fresh process. Only the empty trees are reset; nothing is allocated.
    broadphase_->resetPool(dispatcher_.get());
    rebalanceAt_ = 256;
    solver_->reset();
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == kKindCollider) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() == kKindBody) {
        auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
        if (rb->colliders_.empty()) return nullptr;
        if (childIndex < 0 || static_cast<size_t>(childIndex) >= rb->colliders_.size()) childIndex = 0;
        return rb->colliders_[static_cast<size_t>(childIndex)];
    }
    return nullptr;
}

static GameObject* ObjectOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kKindCollider) return static_cast<Collider*>(o->getUserPointer())->GetGameObject();
    if (o->getUserIndex() == kKindBody) return static_cast<Rigidbody*>(o->getUserPointer())->GetGameObject();
    return nullptr;
}

bool PhysicsWorld::ShouldCollide(const btCollisionObject* a, const btCollisionObject* b) const {
    GameObject* ga = ObjectOf(a);
    GameObject* gb = ObjectOf(b);
    if (!ga || !gb || ga == gb) return false;
    if (!a->hasContactResponse() && !b->hasContactResponse()) return false;  // two triggers
    // A trigger of a body's own object hierarchy never reports the body itself.
    if (a->getUserIndex() == kKindCollider && b->getUserIndex() == kKindBody &&
        static_cast<Collider*>(a->getUserPointer())->AttachedRigidbody() == b->getUserPointer())
        return false;
    if (b->getUserIndex() == kKindCollider && a->getUserIndex() == kKindBody &&
        static_cast<Collider*>(b->getUserPointer())->AttachedRigidbody() == a->getUserPointer())
        return false;
    int la = ga->Layer() & 31, lb = gb->Layer() & 31;
    return (masks[la] >> lb) & 1u;
}

void PhysicsWorld::SyncIn(float dt) {
    for (Rigidbody* b : bodies_) b->Wake();  // rebuilds shapes that changed
    for (Rigidbody* b : bodies_) {
        if (!b->inWorld_) continue;
        Transform& t = b->GetTransform();
        Vec3 p = t.Position();
        Quat q = t.Rotation();
        btRigidBody* body = b->body_;
        bool moved = !(p == b->writtenPosition_) || !(q == b->writtenRotation_);
        bool move = b->hasMovePosition_ || b->hasMoveRotation_;
        if (move) {
            if (b->hasMovePosition_) p = b->movePosition_;
            if (b->hasMoveRotation_) q = b->moveRotation_;
            t.SetPositionAndRotation(p, q);
            b->hasMovePosition_ = b->hasMoveRotation_ = false;
        }
        if (moved || move) {
            btTransform bt(ToBt(q), ToBt(p));
            btTransform com;
            com.setIdentity();
            com.setOrigin(ToBt(b->centerOfMass_));
            bt = bt * com;
            if (std::memcmp(&bt, &body->getWorldTransform(), sizeof bt) != 0) body->setUserIndex2(0);
            body->setWorldTransform(bt);
            // A kinematic body moved by its transform or MovePosition sweeps there (Bullet takes its
            // velocity from the move, so it pushes what is in the way); a dynamic body whose
            // transform was set starts its next motion from the new place.
            if (!b->isKinematic_) body->setInterpolationWorldTransform(bt);
            b->writtenPosition_ = t.Position();
            b->writtenRotation_ = t.Rotation();
        }
        b->SyncColliders();
        if (!b->isKinematic_) {
            btVector3 v = body->getLinearVelocity();
            btVector3 w = body->getAngularVelocity();
            v *= std::max(0.0f, 1.0f - b->drag_ * dt);
            w *= std::max(0.0f, 1.0f - b->angularDrag_ * dt);
            body->setLinearVelocity(v);
            body->setAngularVelocity(w);
            b->stepStartVelocity_ = FromBt(v);
            if (!(b->pendingForce_ == Vec3{})) body->applyCentralForce(ToBt(b->pendingForce_));
            if (!(b->pendingTorque_ == Vec3{})) body->applyTorque(ToBt(b->pendingTorque_));
        } else {
            b->stepStartVelocity_ = {};
        }
        b->pendingForce_ = {};
        b->pendingTorque_ = {};
    }
    // Most colliders stand still: the check that nothing up a chain changed is made here, without a call.
    for (Collider* c : colliders_)
        if (c->syncedAt_ == 0 || c->GetTransform().ChangedSince(c->syncedAt_)) c->SyncOwnObject();
}

void PhysicsWorld::WriteBack() {
    for (Rigidbody* b : bodies_) {
        if (!b->inWorld_ || b->isKinematic_) continue;
        const btTransform& bt = b->body_->getWorldTransform();
        btTransform com;
        com.setIdentity();
        com.setOrigin(ToBt(-b->centerOfMass_));
        btTransform obj = bt * com;
        Transform& t = b->GetTransform();
        t.SetPositionAndRotation(FromBt(obj.getOrigin()), FromBt(obj.getRotation()).Normalized());
        b->writtenPosition_ = t.Position();
        b->writtenRotation_ = t.Rotation();
    }
}

void PhysicsWorld::ScanContacts() {
    touches_.clear();
    for (Rigidbody* b : bodies_) b->planeCount_ = 0;
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const btCollisionObject* oa = m->getBody0();
        const btCollisionObject* ob = m->getBody1();
        if (!ShouldCollide(oa, ob)) continue;
        const int np = m->getNumContacts();
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > kKeepTouching) continue;
            Collider* ca = ColliderOf(oa, pt.m_index0);
            Collider* cb = ColliderOf(ob, pt.m_index1);
            if (!ca || !cb) continue;
            Vec3 nb = FromBt(pt.m_normalWorldOnB);  // from b into a
            Vec3 pa = FromBt(pt.getPositionWorldOnA());
            Vec3 pb = FromBt(pt.getPositionWorldOnB());
            float d = pt.getDistance();
            // Contact planes for the rope solver: solid contacts of dynamic bodies.
            if (oa->hasContactResponse() && ob->hasContactResponse()) {
                auto plane = [&](const btCollisionObject* self, Vec3 pointOnOther, Vec3 normalIn) {
                    if (self->getUserIndex() != kKindBody) return;
                    auto* rb = static_cast<Rigidbody*>(self->getUserPointer());
                    if (rb->planeCount_ >= Rigidbody::kMaxPlanes) return;
                    int j = rb->planeCount_++;
                    rb->planePoint_[j] = pointOnOther;
                    rb->planeNormal_[j] = normalIn;
                    rb->planeDepth_[j] = d;
                };
                plane(oa, pb, nb);
                plane(ob, pa, -nb);
            }
            uint64_t ka = KeyOf(ca), kb = KeyOf(cb);
            Touch t;
            if (ka < kb) t = {{ka, kb}, ca, cb, pa, pb, nb, d};
            else t = {{kb, ka}, cb, ca, pb, pa, -nb, d};
            touches_.push_back(t);
        }
        // Nothing pushes a trigger's pair apart, so its kept points go stale (a ball passing
        // through keeps its entry point): start the pair afresh every step.
        if (!oa->hasContactResponse() || !ob->hasContactResponse()) m->clearManifold();
    }
    // One record per collider pair: the deepest point.
    std::sort(touches_.begin(), touches_.end(), [](const Touch& x, const Touch& y) {
        if (!(x.key == y.key)) return x.key < y.key;
        return x.distance < y.distance;
    });
    current_.clear();
    notices_.clear();
    size_t w = 0;
    for (size_t r = 0; r < touches_.size(); ++r) {
        if (w > 0 && touches_[w - 1].key == touches_[r].key) continue;
        touches_[w++] = touches_[r];
    }
    touches_.resize(w);
    for (const Touch& t : touches_) {
        bool was = std::binary_search(previous_.begin(), previous_.end(), t.key);
        if (!was && t.distance > 0) continue;  // close but not yet touching
        current_.push_back(t.key);
        if (was) continue;
        bool trigger = t.ca->IsTrigger() || t.cb->IsTrigger();
        Rigidbody* ra = t.ca->AttachedRigidbody();
        Rigidbody* rb = t.cb->AttachedRigidbody();
        Vec3 va = ra ? ra->stepStartVelocity_ : Vec3{};
        Vec3 vb = rb ? rb->stepStartVelocity_ : Vec3{};
        notices_.push_back({Ref<Collider>(t.ca), Ref<Collider>(t.cb), t.normalIntoA, t.pointOnB, va - vb, trigger});
        notices_.push_back({Ref<Collider>(t.cb), Ref<Collider>(t.ca), -t.normalIntoA, t.pointOnA, vb - va, trigger});
    }
    previous_.swap(current_);
}

static void SendTo(GameObject* o, const PhysicsWorld* world, bool trigger, Collider* other, const Collision& c) {
    const auto& cs = o->Components();
    for (size_t i = 0; i < cs.size(); ++i) {
        Component* comp = cs[i].get();
        if (!comp->Alive() || !comp->IsActiveAndEnabled()) continue;
        try {
            if (trigger) comp->OnTrigger(*other);
            else comp->OnContact(c);
        } catch (const std::exception& ex) {
            Log::Error(std::string(comp->TypeName()) + (trigger ? ".OnTrigger" : ".OnContact") +
                       " failed: " + ex.what());
        }
        if (!o->Alive() || !other->Alive()) return;
    }
}

void PhysicsWorld::Deliver() {
    for (size_t i = 0; i < notices_.size(); ++i) {
        Notice& n = notices_[i];
        Collider* self = n.self.Get();
        Collider* other = n.other.Get();
        if (!self || !other) continue;
        Collision c;
        c.collider = other;
        c.rigidbody = other->AttachedRigidbody();
        c.gameObject = other->GetGameObject();
        c.normal = n.normal;
        c.point = n.point;
        c.relativeVelocity = n.relativeVelocity;
        GameObject* own = self->GetGameObject();
        SendTo(own, this, n.trigger, other, c);
        // The body's object hears about what its child colliders touch.
        Rigidbody* body = self->AttachedRigidbody();
        if (body && body->Alive() && self->Alive() && other->Alive() && body->GetGameObject() != own)
            SendTo(body->GetGameObject(), this, n.trigger, other, c);
    }
    notices_.clear();
}

void PhysicsWorld::Step(float dt) {
    if (stepping_ || dt <= 0) return;
    stepping_ = true;
    ++stepCount_;
    SyncIn(dt);
    using Clock = std::chrono::steady_clock;
    Clock::time_point t0, t1;
    if (costs) t0 = Clock::now();
    for (size_t i = 0; i < hooks_.size(); ++i) hooks_[i]->BeforeWorldStep(dt);
    if (costs) t1 = Clock::now();
    world_->stepSimulation(dt, 0, dt);
    if (costs) {
        ++costs->steps;
        costs->ropes += std::chrono::duration<double>(t1 - t0).count();
        costs->bullet += std::chrono::duration<double>(Clock::now() - t1).count();
    }
    WriteBack();
    ScanContacts();
    stepping_ = false;
    Deliver();
    for (size_t i = 0; i < hooks_.size(); ++i) hooks_[i]->AfterWorldStep();
}

}  // namespace hop
