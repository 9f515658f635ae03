// Rigid bodies, colliders, contact and trigger notices, force kinds, kinematic switch, casts.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

// The expected velocities below count one physics step of this length for each engine frame.
constexpr float kDt = 0.02f;

// Records every notice its object gets.
class Listener : public Component {
public:
    HOP_COMPONENT(Listener)
    std::vector<Collision> contacts;
    // Borrowed pointers: they are good only while the other collider exists.
    std::vector<Collider*> triggers;
    void OnContact(const Collision& c) override { contacts.push_back(c); }
    void OnTrigger(Collider& other) override { triggers.push_back(&other); }
};
HOP_REGISTER_COMPONENT(Listener);

// Gravity and the layer matrix are set through static calls and some tests change them, so SetUp
// puts both back before each test. The helpers build the usual pieces: a ball with a body, and a
// box that stays static unless a test gives it one.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        hoptest::LoadEmptyScene(dir_);
        Physics::SetGravity({0, -9.81f, 0});
        Physics::ResetCollisionMatrix();
    }
    void TearDown() override { Engine::Reset(); }
    static Scene& S() { return *Engine::ActiveScene(); }
    static void Step(int n = 1) {
        for (int i = 0; i < n; ++i) Engine::Frame(kDt);
    }
    static Rigidbody* Ball(Vec3 at, float radius = 0.3f) {
        GameObject* o = S().CreateObject("Ball");
        o->GetTransform().SetPosition(at);
        o->AddComponent<SphereCollider>()->SetRadius(radius);
        auto* rb = o->AddComponent<Rigidbody>();
        // The mass and the default radius enter the moment of inertia that the torque test works
        // out by hand.
        rb->SetMass(1.25f);
        return rb;
    }
    // The angle is in degrees about z, the axis that points out of the plane of play.
    static GameObject* Box(Vec3 at, Vec3 size, float angle = 0) {
        GameObject* o = S().CreateObject("Box");
        o->GetTransform().SetPosition(at);
        o->GetTransform().SetRotation(Quat::Euler(0, 0, angle));
        o->AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }
    hoptest::TempDir dir_;
};

TEST_F(PhysicsTest, ContactEnterFiresOncePerArrivalOnBothSidesWithNormalsIntoEach) {
    GameObject* floor = Box({0, 0, 0}, {4, 0.5f, 1});
    auto* floorEar = floor->AddComponent<Listener>();
    Rigidbody* ball = Ball({0.5f, 1.5f, 0});
    auto* ballEar = ball->GetGameObject()->AddComponent<Listener>();
    // The floor's top is at 0.25 and the ball's underside starts at 1.2, so it lands after about
    // 0.44 s of the 2 s. The long rest that follows must not count as new contacts.
    Step(100);  // falls, lands and rests for well over a second
    ASSERT_EQ(ballEar->contacts.size(), 1u);
    ASSERT_EQ(floorEar->contacts.size(), 1u);
    const Collision& onBall = ballEar->contacts[0];
    EXPECT_EQ(onBall.gameObject, floor);
    // The floor has no body, so the ball's notice carries none, while the floor's notice names the
    // ball's body.
    EXPECT_EQ(onBall.rigidbody, nullptr);
    EXPECT_NEAR(onBall.normal.y, 1, 1e-3f);  // from the floor into the ball
    EXPECT_NEAR(onBall.point.y, 0.25f, 0.02f);
    EXPECT_LT(onBall.relativeVelocity.y, -1);  // it was falling onto the floor
    const Collision& onFloor = floorEar->contacts[0];
    EXPECT_EQ(onFloor.rigidbody, ball);
    EXPECT_NEAR(onFloor.normal.y, -1, 1e-3f);
    // Lifted off and dropped again: a second arrival.
    ball->SetPosition({0.5f, 1.5f, 0});
    // 1.2 s is again well beyond the fall time, so the second landing is inside it.
    Step(60);
    EXPECT_EQ(ballEar->contacts.size(), 2u);
    EXPECT_EQ(floorEar->contacts.size(), 2u);
}

TEST_F(PhysicsTest, SlantedWallReportsItsFaceNormal) {
    Physics::SetGravity({0, 0, 0});
    // The ball meets the face when its centre is 0.1 + 0.3 from the wall's middle plane: 2 - 0.4 /
    // cos30, about x = 1.54, after some 16 of the 40 steps.
    GameObject* wall = Box({2, 0, 0}, {0.2f, 4, 1}, 30);  // face normal (-cos30, -sin30) on the ball's side
    Rigidbody* ball = Ball({0, 0, 0});
    auto* ear = ball->GetGameObject()->AddComponent<Listener>();
    ball->SetVelocity({5, 0, 0});
    Step(40);
    ASSERT_GE(ear->contacts.size(), 1u);
    EXPECT_EQ(ear->contacts[0].gameObject, wall);
    // The normal points back at the ball, about (-0.866, -0.5), and not along the line of flight,
    // which would give (-1, 0).
    EXPECT_NEAR(ear->contacts[0].normal.x, -std::cos(30 * kDeg2Rad), 2e-3f);
    EXPECT_NEAR(ear->contacts[0].normal.y, -std::sin(30 * kDeg2Rad), 2e-3f);
}

TEST_F(PhysicsTest, TriggerEnterFiresOncePerEntryAndLeavesMotionAlone) {
    Physics::SetGravity({0, 0, 0});
    GameObject* zone = Box({2, 0, 0}, {1, 1, 1});
    zone->GetComponent<BoxCollider>()->SetTrigger(true);
    auto* zoneEar = zone->AddComponent<Listener>();
    Rigidbody* ball = Ball({0, 0, 0});
    auto* ballEar = ball->GetGameObject()->AddComponent<Listener>();
    ball->SetVelocity({5, 0, 0});
    // The zone reaches from 1.5 to 2.5, so a ball of radius 0.3 overlaps it from x = 1.2 to x =
    // 2.8. In 0.6 s at speed 5 it travels 3 and has left.
    Step(30);  // through the zone and out of it
    EXPECT_EQ(zoneEar->triggers.size(), 1u);
    ASSERT_EQ(ballEar->triggers.size(), 1u);
    EXPECT_EQ(ballEar->triggers[0], zone->GetComponent<BoxCollider>());
    EXPECT_TRUE(ballEar->contacts.empty());
    // The speed must be untouched: a trigger reports the overlap but gives no push.
    EXPECT_NEAR(ball->Velocity().x, 5, 1e-4f);
    EXPECT_GT(ball->Position().x, 2.8f);
    // Having left the zone, the ball enters anew on the way back, which counts as a second entry
    // on both sides.
    ball->SetVelocity({-5, 0, 0});  // back through it
    Step(30);
    EXPECT_EQ(zoneEar->triggers.size(), 2u);
    EXPECT_EQ(ballEar->triggers.size(), 2u);
}

struct ForceCase {
    ForceMode mode;
    Vec3 expected;  // velocity after one step from (1, 2) with (3, -4) applied, mass 2, no gravity
};

class ForceModes : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

// Runs once for each ForceCase. Gravity is off and the angular drag is zero, so the change of
// velocity after one step comes from the applied force alone.
TEST_P(ForceModes, ChangeVelocityByTheirKind) {
    Physics::SetGravity({0, 0, 0});
    Rigidbody* ball = Ball({0, 0, 0});
    ball->SetMass(2);
    ball->SetAngularDrag(0);
    ball->SetVelocity({1, 2, 0});
    // The z part of 7 must be dropped, since bodies move in the xy plane; the last check reads z
    // as exactly 0.
    ball->AddForce({3, -4, 7}, GetParam().mode);
    Step();
    EXPECT_NEAR(ball->Velocity().x, GetParam().expected.x, 1e-4f);
    EXPECT_NEAR(ball->Velocity().y, GetParam().expected.y, 1e-4f);
    EXPECT_EQ(ball->Velocity().z, 0);
}

// Force and Acceleration act over the step, Impulse and VelocityChange in full; Force and Impulse
// are divided by the mass of 2. So Force gives (1.03, 1.96), Acceleration (1.06, 1.92), Impulse (1
// + 1.5, 2 - 2) and VelocityChange (1 + 3, 2 - 4).
INSTANTIATE_TEST_SUITE_P(Kinds, ForceModes,
                         ::testing::Values(ForceCase{ForceMode::Force, {1 + 1.5f * kDt, 2 - 2 * kDt, 0}},
                                           ForceCase{ForceMode::Acceleration, {1 + 3 * kDt, 2 - 4 * kDt, 0}},
                                           ForceCase{ForceMode::Impulse, {2.5f, 0, 0}},
                                           ForceCase{ForceMode::VelocityChange, {4, -2, 0}}));

TEST_F(PhysicsTest, VelocityChangeAfterResetReplacesTheVelocity) {
    Rigidbody* ball = Ball({0, 0, 0});
    ball->SetVelocity({-7, 3, 0});
    ball->SetVelocity({0, 0, 0});
    ball->ResetInertiaTensor();
    ball->ResetCenterOfMass();
    ball->AddForce({2, 9, 0}, ForceMode::VelocityChange);
    // Read before a step has run: a velocity change must show at once, and exactly, with nothing
    // left of (-7, 3).
    EXPECT_EQ(ball->Velocity(), (Vec3{2, 9, 0}));
    Step();
    // One step of gravity on top, nothing of the old velocity.
    EXPECT_NEAR(ball->Velocity().x, 2, 1e-5f);
    EXPECT_NEAR(ball->Velocity().y, 9 - 9.81f * kDt, 1e-4f);
}

TEST_F(PhysicsTest, TorqueSpinsAboutZOnlyAndAngularDragSlowsIt) {
    Physics::SetGravity({0, 0, 0});
    Rigidbody* ball = Ball({0, 0, 0});
    ball->SetAngularDrag(0);
    // The x part would tip the ball out of the plane, so only the z part of 2 may have an effect.
    ball->AddTorque({5, 0, 2}, ForceMode::Force);
    Step();
    Vec3 w = ball->AngularVelocity();
    EXPECT_EQ(w.x, 0);
    EXPECT_EQ(w.y, 0);
    // Solid sphere: I = 2/5 m r^2.
    EXPECT_NEAR(w.z, 2 / (0.4f * 1.25f * 0.09f) * kDt, 1e-3f);
    Step(10);
    EXPECT_NEAR(ball->AngularVelocity().z, w.z, 1e-4f);  // a continuous torque acts for one step only
    ball->SetAngularDrag(1);
    Step(10);
    // Drag takes the share drag * dt off the spin each step: 0.98 to the tenth power leaves about
    // 0.817 of it.
    EXPECT_NEAR(ball->AngularVelocity().z, w.z * std::pow(1 - kDt, 10.0f), 1e-3f);
    // A turn about z alone has no x or y part in its quaternion.
    Quat q = ball->Rotation();
    EXPECT_NEAR(q.x, 0, 1e-6f);
    EXPECT_NEAR(q.y, 0, 1e-6f);
}

TEST_F(PhysicsTest, KinematicWithColliderOffHangsStillAndTouchesNothing) {
    GameObject* floor = Box({0, 0, 0}, {4, 0.5f, 1});
    auto* floorEar = floor->AddComponent<Listener>();
    Rigidbody* ball = Ball({0, 0.6f, 0});
    auto* collider = ball->GetGameObject()->GetComponent<SphereCollider>();
    ball->SetVelocity({0, -3, 0});
    // The ball's way of being switched off: kinematic, collider disabled.
    ball->SetKinematic(true);
    collider->SetEnabled(false);
    // Going kinematic drops the velocity, so the old fall of -3 cannot come back when the body is
    // switched on again.
    EXPECT_EQ(ball->Velocity(), Vec3{});
    Step(50);
    EXPECT_EQ(ball->Position(), (Vec3{0, 0.6f, 0}));
    // At y = 0.2 the ball is deep in the floor, whose top is at 0.25. With its collider off this
    // must give no contact and no push.
    ball->SetPosition({0, 0.2f, 0});  // moved into the floor while off
    Step(5);
    EXPECT_TRUE(floorEar->contacts.empty());
    std::array<RaycastHit, 4> hits;
    // The line runs through both the floor and the centre of the ball, so a collider still in the
    // world would make a second hit.
    EXPECT_EQ(Physics::Raycast({-3, 0.2f, 0}, {1, 0, 0}, hits), 1);  // the floor, not the ball
    // Back on: simulated from rest, it falls, touches and rests on the floor.
    ball->SetPosition({0, 1, 0});
    ball->SetKinematic(false);
    collider->SetEnabled(true);
    EXPECT_EQ(ball->Velocity(), Vec3{});
    Step(60);
    // Counts the whole test, so this also shows that nothing was reported while the ball was off.
    EXPECT_EQ(floorEar->contacts.size(), 1u);
    EXPECT_NEAR(ball->Position().y, 0.25f + 0.3f, 0.02f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndPushes) {
    Physics::SetGravity({0, 0, 0});
    GameObject* paddle = Box({-1, 0, 0}, {0.2f, 2, 1});
    auto* kin = paddle->AddComponent<Rigidbody>();
    kin->SetKinematic(true);
    Rigidbody* ball = Ball({0, 0, 0});
    for (int i = 0; i < 20; ++i) {
        // 0.05 in each step of 0.02 s is a speed of 2.5. Twenty such moves bring the paddle from x
        // = -1 to 0 and its front face to 0.1.
        paddle->GetTransform().Translate({0.05f, 0, 0});  // as a tween would move it
        Step();
    }
    EXPECT_NEAR(kin->Position().x, 0, 1e-5f);
    EXPECT_GT(ball->Position().x, 0.1f + 0.3f - 0.02f);  // pushed ahead of the paddle
    // The ball must take on speed from the paddle, and not merely be shifted out of the overlap.
    EXPECT_GT(ball->Velocity().x, 0.5f);
}

TEST_F(PhysicsTest, StaticColliderMovedByItsTransformIsCastAtItsNewPlace) {
    GameObject* box = Box({0, 0, 0}, {1, 1, 1});
    box->GetTransform().SetPosition({5, 0, 0});
    Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 10));
    // The near face of a unit box centred at x = 5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1, 1e-4f);
    EXPECT_EQ(hit.collider, box->GetComponent<BoxCollider>());
}

// A static collider turned, moved or scaled by its transform is cast where it now reaches, along a line
// that passes outside where it reached before.
TEST_F(PhysicsTest, StaticColliderTurnedMovedOrScaledIsCastWhereItNowReaches) {
    // One piece and one change to its transform. The function pointer takes lambdas without
    // captures, so each change works only on the transform it is given.
    struct Case {
        const char* what;
        bool sphere;
        void (*change)(Transform&);
        float lineY;     // the cast runs from (0, lineY) along +x
        float distance;  // to the collider's surface
    };
    // The distances are plain geometry. A sphere of radius 0.5 cut at height 0.3 has a half chord
    // of 0.4, so 4.6; scaled to radius 1.5 and cut at 1.2 the half chord is 0.9, so 4.1. A unit
    // box turned by 45 degrees reaches 0.707 from its centre, and at height 0.6 is 0.107 wide to
    // each side, so 4.893.
    const Case cases[] = {
        {"sphere turned", true, [](Transform& t) { t.SetRotation(Quat::Euler(0, 0, 40)); }, 0.3f, 5 - 0.4f},
        {"sphere moved", true,
         [](Transform& t) {
             t.SetPosition({5, 2, 0});
         },
         2.0f, 4.5f},
        {"sphere scaled", true,
         [](Transform& t) {
             t.SetLocalScale({3, 3, 3});
         },
         1.2f, 5 - 0.9f},
        {"box turned", false, [](Transform& t) { t.SetRotation(Quat::Euler(0, 0, 45)); }, 0.6f,
         5 - (std::sqrt(0.5f) - 0.6f)},
    };
    for (const Case& c : cases) {
        GameObject* o = S().CreateObject("Piece");
        o->GetTransform().SetPosition({5, 0, 0});
        if (c.sphere) o->AddComponent<SphereCollider>()->SetRadius(0.5f);
        else o->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
        // The piece stands in the world for a few steps first, so the change meets a collider
        // already placed there and not a fresh one.
        Step(3);
        c.change(o->GetTransform());
        Step(2);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, c.lineY, 0}, {1, 0, 0}, hit, 10)) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 5e-3f) << c.what;  // a box is cast within its margin
        // Removed before the next case, which puts its piece at the same spot and must not hit
        // this one.
        Destroy(o);
        Step();
    }
}

// A kinematic body's box is kept while it rests; whatever moves or resizes it has the box follow (the
// cast line is clear of where the box was).
TEST_F(PhysicsTest, KinematicBodyAtRestThenMovedOrResizedIsCastAtItsNewPlace) {
    struct Case {
        const char* what;
        Vec3 start;
        void (*change)(Rigidbody&);
        float distance;  // from x = 0 along +x to the box's near face
    };
    // Each way of moving ends at its own x, so the near face tells them apart: 5, 6 and 7 less the
    // half width. The scaled box stays at y = -2, but five times as tall it spans -4.5 to 0.5 and
    // so reaches the cast line.
    const Case cases[] = {
        {"transform moved",
         {3, -4, 0},
         [](Rigidbody& b) {
             b.GetTransform().SetPosition({5, 0, 0});
         },
         4.5f},
        {"body moved",
         {3, -4, 0},
         [](Rigidbody& b) {
             b.MovePosition({6, 0, 0});
         },
         5.5f},
        {"body set",
         {3, -4, 0},
         [](Rigidbody& b) {
             b.SetPosition({7, 0, 0});
         },
         6.5f},
        {"scaled",
         {3, -2, 0},
         [](Rigidbody& b) {
             b.GetTransform().SetLocalScale({1, 5, 1});
         },
         2.5f},
    };
    for (const Case& c : cases) {
        GameObject* box = Box(c.start, {1, 1, 1});
        auto* body = box->AddComponent<Rigidbody>();
        body->SetKinematic(true);
        Step(5);
        RaycastHit hit;
        // Shows that the resting box is off the line, so a hit after the change can only come from
        // its new place or size.
        ASSERT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 10)) << c.what;
        c.change(*body);
        Step(2);
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 10)) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.what;
        Destroy(box);
        Step();
    }
}

// A kinematic body's velocities each step are, bit for bit, Bullet's for the move from where the step
// before left it (btTransformUtil::calculateVelocity), whether it moves, stops, stands or steps away
// for one step and back to where it stood.
TEST_F(PhysicsTest, KinematicBodyVelocityIsBulletsForEachStepsMove) {
    struct Case {
        const char* what;
        // Where the body is put before each step: position x and turn about z in degrees.
        std::vector<std::pair<float, float>> places;
    };
    // A repeated place is a step without a move. The cases that go away and come back end where
    // they stood before, so a velocity worked out from an older resting place, and not from the
    // step before, would miss both moves.
    const Case cases[] = {
        {"standing at an angle", {{0, 37.3f}, {0, 37.3f}, {0, 37.3f}, {0, 37.3f}}},
        {"turned, then standing", {{0, 37.3f}, {0, 37.3f}, {0, 37.3f}, {0, 71.9f}, {0, 71.9f}, {0, 71.9f}}},
        {"turned back", {{0, 37.3f}, {0, 37.3f}, {0, 71.9f}, {0, 71.9f}, {0, 37.3f}, {0, 37.3f}, {0, 37.3f}}},
        {"moved, then standing", {{0, 12.1f}, {0, 12.1f}, {0.75f, 12.1f}, {0.75f, 12.1f}, {0.75f, 12.1f}}},
        {"turning every step", {{0, 5}, {0, 10}, {0, 15}, {0, 20}, {0, 20}}},
        {"away for a step and back", {{0, 37.3f}, {0, 37.3f}, {0, 71.9f}, {0, 37.3f}, {0, 37.3f}}},
        {"moved away for a step and back", {{0, 12.1f}, {0, 12.1f}, {0.5f, 12.1f}, {0, 12.1f}, {0, 12.1f}}},
    };
    for (const Case& c : cases) {
        GameObject* box = Box({c.places[0].first, 4, 0}, {1, 1, 1}, c.places[0].second);
        auto* rb = box->AddComponent<Rigidbody>();
        rb->SetKinematic(true);
        Step();
        const btRigidBody* body = nullptr;
        const btCollisionObjectArray& objects = PhysicsWorld::Get().Dynamics().getCollisionObjectArray();
        // The Bullet body is found by its user pointer, which holds the Rigidbody it belongs to.
        for (int i = 0; i < objects.size(); ++i)
            if (objects[i]->getUserPointer() == rb) body = btRigidBody::upcast(objects[i]);
        ASSERT_NE(body, nullptr) << c.what;
        // Taken after a first step at the starting place, so the first entry of the list is a step
        // in which the body stands still.
        btTransform before = body->getWorldTransform();
        for (size_t k = 0; k < c.places.size(); ++k) {
            box->GetTransform().SetPositionAndRotation({c.places[k].first, 4, 0},
                                                       Quat::Euler(0, 0, c.places[k].second));
            Step();
            const btTransform& now = body->getWorldTransform();
            btVector3 linear, angular;
            // The expected values come from Bullet's own function, fed with the two transforms and
            // the same step length.
            btTransformUtil::calculateVelocity(before, now, kDt, linear, angular);
            for (int a = 0; a < 3; ++a) {
                // Compared as bits, because a float comparison would take 0 and -0 as equal.
                EXPECT_EQ(std::bit_cast<uint32_t>(body->getLinearVelocity()[a]), std::bit_cast<uint32_t>(linear[a]))
                    << c.what << ", step " << k << ", axis " << a;
                EXPECT_EQ(std::bit_cast<uint32_t>(body->getAngularVelocity()[a]), std::bit_cast<uint32_t>(angular[a]))
                    << c.what << ", step " << k << ", axis " << a;
            }
            // A copy is needed: now refers to the body's live transform, which the next step
            // overwrites.
            before = now;
        }
        Destroy(box);
        Step();
    }
}

class Tunnelling : public PhysicsTest, public ::testing::WithParamInterface<float> {};

// At 60 a ball covers 1.2 in one step, twelve times the thickness of the wall, so looking only at
// the end of each step could miss the wall altogether. Even the slowest, 10, covers 0.2, twice the
// thickness.
TEST_P(Tunnelling, FastBallStopsAtAThinWallAndAThinPlatform) {
    Physics::SetGravity({0, 0, 0});
    Box({3, 0, 0}, {0.1f, 3, 1});   // wall
    Box({0, -3, 0}, {3, 0.1f, 1});  // platform
    Rigidbody* toWall = Ball({0, 0, 0});
    // The balls start about 0.71 apart, more than their two radii together, and fly at right
    // angles, so they do not touch on the way out.
    Rigidbody* toFloor = Ball({0.5f, -0.5f, 0});
    toWall->SetVelocity({GetParam(), 0, 0});
    toFloor->SetVelocity({0, -GetParam(), 0});
    for (int i = 0; i < 25; ++i) {
        Step();
        // Checked after each step and against the near face, so even a ball whose centre only
        // enters the wall for one step fails.
        ASSERT_LT(toWall->Position().x, 3 - 0.05f) << "through the wall at step " << i;
        ASSERT_GT(toFloor->Position().y, -3 + 0.05f) << "through the platform at step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, Tunnelling, ::testing::Values(10.0f, 20.0f, 30.0f, 40.0f, 60.0f));

TEST_F(PhysicsTest, RaycastWritesNearestFirstIntoTheCallersArrayAndHonoursMasksAndTriggers) {
    Box({2, 0, 0}, {0.5f, 1, 1});
    GameObject* far = Box({6, 0, 0}, {0.5f, 1, 1});
    // Made after the box at 6 but nearer than it, so neither the order of creation nor a missed
    // filter can pass for sorting by distance.
    GameObject* trigger = Box({4, 0, 0}, {0.5f, 1, 1});
    trigger->GetComponent<BoxCollider>()->SetTrigger(true);
    GameObject* other = Box({8, 0, 0}, {0.5f, 1, 1});
    other->SetLayer(3);
    Step();
    std::array<RaycastHit, 8> hits;
    int32_t n = Physics::Raycast({0, 0, 0}, {1, 0, 0}, hits);
    // The trigger at 4 is left out by default. The other near faces lie at 2, 6 and 8 less the
    // half depth of 0.25.
    ASSERT_EQ(n, 3);
    EXPECT_NEAR(hits[0].distance, 1.75f, 1e-3f);
    EXPECT_NEAR(hits[1].distance, 5.75f, 1e-3f);
    EXPECT_EQ(hits[1].collider, far->GetComponent<BoxCollider>());
    EXPECT_NEAR(hits[2].distance, 7.75f, 1e-3f);
    EXPECT_EQ(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hits, 100, kAllLayers, true), 4);
    // The mask has one bit for each layer, so bit 3 leaves only the box at 8.
    EXPECT_EQ(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hits, 100, 1u << 3), 1);
    // A full array keeps the nearest hits.
    std::array<RaycastHit, 2> two;
    ASSERT_EQ(Physics::Raycast({0, 0, 0}, {1, 0, 0}, two), 2);
    EXPECT_NEAR(two[0].distance, 1.75f, 1e-3f);
    EXPECT_NEAR(two[1].distance, 5.75f, 1e-3f);
    // A line cast stops at its end point.
    EXPECT_EQ(Physics::Linecast({0, 0, 0}, {5, 0, 0}, hits), 1);
    // Ends 0.05 short of the first face at 1.75, so nothing is hit.
    EXPECT_EQ(Physics::Linecast({0, 0, 0}, {1.7f, 0, 0}, hits), 0);
}

TEST_F(PhysicsTest, IgnoredLayerPairsPassThroughEachOther) {
    GameObject* floor = Box({0, 0, 0}, {4, 0.5f, 1});
    floor->SetLayer(2);
    Rigidbody* ball = Ball({0, 1, 0});
    ball->GetGameObject()->SetLayer(1);
    Physics::IgnoreLayerCollision(1, 2);
    // One second of free fall is about 4.9 down, far below the floor, whose underside is at -0.25.
    Step(50);
    EXPECT_LT(ball->Position().y, -1);
    // Asked with the layers the other way round: the pair is ignored whichever comes first.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(2, 1));
}

TEST_F(PhysicsTest, ChildColliderMovesWithItsParentsBody) {
    GameObject* floor = Box({0, 0, 0}, {6, 0.5f, 1});
    auto* floorEar = floor->AddComponent<Listener>();
    GameObject* root = S().CreateObject("Root");
    root->GetTransform().SetPosition({0, 2, 0});
    auto* rb = root->AddComponent<Rigidbody>();
    GameObject* child = S().CreateObject("Child", &root->GetTransform());
    child->GetTransform().SetLocalPosition({1, 0, 0});
    // The body on the root has no shape of its own. The child's collider has to find it up the
    // chain, and contacts on the child then name the root's body.
    child->AddComponent<SphereCollider>()->SetRadius(0.25f);
    Step(80);
    EXPECT_EQ(rb->AttachedColliderCount(), 1u);
    ASSERT_EQ(floorEar->contacts.size(), 1u);
    EXPECT_EQ(floorEar->contacts[0].rigidbody, rb);
    // The floor's top plus the radius of 0.25. The child has no body, so it gets there only by
    // following its parent.
    EXPECT_NEAR(child->GetTransform().Position().y, 0.25f + 0.25f, 0.02f);
}

// A collider's world centre and radius, kept between asks, follow every change up its chain and of
// its own centre: each read after a change is the transform's own answer.
TEST_F(PhysicsTest, ColliderWorldCentreAndRadiusFollowEveryChangeUpTheChain) {
    GameObject* root = S().CreateObject("Root");
    GameObject* mid = S().CreateObject("Mid", &root->GetTransform());
    GameObject* knob = S().CreateObject("Knob", &mid->GetTransform());
    GameObject* other = S().CreateObject("Other");
    auto* sphere = knob->AddComponent<SphereCollider>();
    sphere->SetRadius(0.25f);
    sphere->SetCenter({0.1f, 0.2f, 0});
    // Run in order, each on top of the ones before: moves, turns and scales at different levels, a
    // new centre, a new parent, and last a step that changes none of these.
    const std::array<std::function<void()>, 8> changes = {
        [&] {
            root->GetTransform().SetPosition({1, 2, 0});
        },
        [&] { mid->GetTransform().SetLocalRotation(Quat::Euler(0, 0, 30)); },
        [&] {
            root->GetTransform().SetLocalScale({2, 3, 1});
        },
        [&] {
            knob->GetTransform().SetLocalPosition({0.5f, -1, 0});
        },
        [&] {
            sphere->SetCenter({-0.3f, 0, 0});
        },
        [&] { knob->GetTransform().SetParent(&other->GetTransform(), false); },
        [&] {
            other->GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
        },
        [&] { Step(); },
    };
    // Both values are read before each change, so a stored answer exists that would be wrong if
    // the change failed to renew it.
    for (size_t i = 0; i < changes.size(); ++i) {
        (void)sphere->WorldCenter();
        (void)sphere->WorldRadius();
        changes[i]();
        const Transform& t = knob->GetTransform();
        const Vec3 want = t.TransformPoint(sphere->Center()), s = t.LossyScale();
        // A sphere stays round, so it takes the largest scale among the axes, without sign: a
        // scale of (2, 3, 1) would make 0.25 into 0.75.
        const float radius = 0.25f * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        EXPECT_TRUE(sphere->WorldCenter() == want) << "change " << i;
        EXPECT_EQ(sphere->WorldRadius(), radius) << "change " << i;
    }
}

TEST_F(PhysicsTest, SameStepsGiveTheSameResults) {
    auto run = [&]() {
        // Each run starts from a reset engine and a new scene, so nothing left by the first can
        // steer the second.
        Engine::Reset();
        hoptest::LoadEmptyScene(dir_);
        Box({0, 0, 0}, {4, 0.5f, 1}, 10);
        Box({1.5f, 2, 0}, {0.3f, 3, 1}, -20);
        Rigidbody* ball = Ball({-0.5f, 3, 0});
        ball->SetVelocity({4, 1, 0});
        std::vector<Vec3> path;
        for (int i = 0; i < 120; ++i) {
            Step();
            path.push_back(ball->Position());
        }
        return path;
    };
    std::vector<Vec3> a = run();
    std::vector<Vec3> b = run();
    // Exact equality over 120 positions: the bounces off two slanted boxes would soon make a small
    // difference grow.
    EXPECT_EQ(a, b);
}

}  // namespace

namespace {

// Items placed row by row must not chain the broadphase tree into one deep branch: every insert
// would walk it, and a level of n items would take n^2 steps to build.
TEST_F(PhysicsTest, ColliderTreeStaysShallowWhenItemsArePlacedInOrder) {
    constexpr int kItems = 4000;
    for (int i = 0; i < kItems; ++i) {
        GameObject* o = S().CreateObject("Coin");
        // Rows of 50, each coin 0.1 from the next, and 80 rows upwards: the sorted order that
        // makes a chain if each new leaf is hung beside the last one.
        o->GetTransform().SetPosition(
            {-2.5f + 0.1f * static_cast<float>(i % 50), 0.1f * static_cast<float>(i / 50), 0});
        o->AddComponent<SphereCollider>()->SetTrigger(true);
    }
    // The cast holds only while the world is built with Bullet's dynamic tree broadphase.
    auto& broadphase = static_cast<btDbvtBroadphase&>(*PhysicsWorld::Get().Dynamics().getBroadphase());
    // Bullet puts new proxies into set 0 and moves them to the other set as steps pass. No step is
    // run here, so the coins are still in this one, which the leaf count confirms.
    const btDbvt& tree = broadphase.m_sets[0];
    ASSERT_GE(tree.m_leaves, kItems);
    // A balanced tree of 4000 leaves is 12 deep; rebuilt at each doubling it stays within a few times that.
    EXPECT_LE(btDbvt::maxdepth(tree.m_root), 60);
}

}  // namespace
