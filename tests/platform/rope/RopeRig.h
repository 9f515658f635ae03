#pragma once
// A trampoline rig in code, shaped as the game's: two end pins 2.5 apart, a kinematic control pin
// resting a little below them, a weightless rope on the scene's solver and a ball (radius 0.3,
// mass 1.25). Shared by the rope tests and the rope benchmark; it needs a loaded scene.

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rope/Rope.h"
#include "platform/rope/RopeSolver.h"

namespace rig {

constexpr float kBallRadius = 0.3f;
constexpr float kBallMass = 1.25f;
constexpr float kHalfWidth = 1.25f;
constexpr float kPinRestDrop = 0.10f;  // control pin rest below the end pins: the V that centres the ball
constexpr float kRopeThickness = 0.05f;
constexpr float kStep = 0.02f;

inline hop::Scene& S() { return *hop::Engine::ActiveScene(); }

inline hop::RopeSolver* Solver() {
    if (auto* s = S().FindFirst<hop::RopeSolver>()) return s;
    return S().CreateObject("RopeSolver")->AddComponent<hop::RopeSolver>();
}

struct Trampoline {
    hop::GameObject* root = nullptr;
    hop::GameObject* left = nullptr;
    hop::GameObject* right = nullptr;
    hop::Rigidbody* pin = nullptr;
    hop::Rope* rope = nullptr;
    hop::Vec3 pinRest;
};

inline Trampoline MakeTrampoline(hop::Vec3 at) {
    Trampoline t;
    t.root = S().CreateObject("Trampoline");
    t.root->GetTransform().SetPosition(at);
    t.left = S().CreateObject("LeftPin", &t.root->GetTransform());
    t.left->GetTransform().SetLocalPosition({-kHalfWidth, 0, 0});
    t.right = S().CreateObject("RightPin", &t.root->GetTransform());
    t.right->GetTransform().SetLocalPosition({kHalfWidth, 0, 0});
    hop::GameObject* pin = S().CreateObject("ControlPin", &t.root->GetTransform());
    pin->GetTransform().SetLocalPosition({0, -kPinRestDrop, 0});
    t.pin = pin->AddComponent<hop::Rigidbody>();
    t.pin->SetKinematic(true);
    t.pinRest = pin->GetTransform().Position();
    hop::GameObject* ropeObj = S().CreateObject("Rope", &t.root->GetTransform());
    t.rope = ropeObj->AddComponent<hop::Rope>();
    t.rope->SetPins(t.left, t.right, t.pin);
    t.rope->SetThickness(kRopeThickness);
    t.rope->SetGravityScale(0);  // a taut band, as the game's trampolines
    t.rope->Attach(Solver());
    return t;
}

inline hop::Rigidbody* MakeBall(hop::Vec3 at) {
    hop::GameObject* o = S().CreateObject("Ball");
    o->GetTransform().SetPosition(at);
    auto* col = o->AddComponent<hop::SphereCollider>();
    col->SetRadius(kBallRadius);
    auto* rb = o->AddComponent<hop::Rigidbody>();
    rb->SetMass(kBallMass);
    return rb;
}

inline hop::GameObject* MakeBox(hop::Vec3 at, hop::Vec3 size, float angleDeg = 0) {
    hop::GameObject* o = S().CreateObject("Box");
    o->GetTransform().SetPosition(at);
    o->GetTransform().SetRotation(hop::Quat::Euler(0, 0, angleDeg));
    o->AddComponent<hop::BoxCollider>()->SetSize(size);
    return o;
}

inline void Step(int n = 1) {
    for (int i = 0; i < n; ++i) hop::Engine::Frame(kStep);
}

// Height of the rope's centre line at x (linear between particles); NaN outside the rope.
inline float RopeYAt(const hop::Rope& r, float x) {
    const auto& p = r.Particles();
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        float x0 = p[i].x, x1 = p[i + 1].x;
        if ((x >= x0 && x <= x1) || (x >= x1 && x <= x0)) {
            float t = x1 != x0 ? (x - x0) / (x1 - x0) : 0;
            return p[i].y + (p[i + 1].y - p[i].y) * t;
        }
    }
    return std::nanf("");
}

// Signed distance of the ball's surface from the rope's surface (negative: it sank in).
inline float Gap(const hop::Rope& r, hop::Vec3 c) {
    const auto& p = r.Particles();
    float best = 1e30f;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        hop::Vec3 a = p[i], ab = p[i + 1] - a;
        float l2 = ab.SqrLength();
        float t = l2 > 0 ? hop::Mathf::Clamp01(hop::Vec3::Dot(c - a, ab) / l2) : 0;
        best = std::min(best, (c - (a + ab * t)).Length());
    }
    return best - kBallRadius - r.Thickness();
}

// Launches a ball lying in t's fully pulled rope straight up at 26 u/s as the control pin does (the pin
// held 3 steps, then snapped back to rest), beside the same launch in empty space; after 0.5 s
// returns the two displacements.
inline void LaunchBesideFreeFlight(const Trampoline& t, hop::Rigidbody* ball, hop::Vec3 rest, hop::Vec3& inRope,
                                   hop::Vec3& free) {
    hop::Vec3 start = ball->Position();
    ball->SetVelocity({});
    ball->AddForce({0, 26, 0}, hop::ForceMode::VelocityChange);
    hop::Rigidbody* other = MakeBall({50, start.y, 0});
    other->AddForce({0, 26, 0}, hop::ForceMode::VelocityChange);
    for (int i = 0; i < 25; ++i) {
        if (i == 3) t.pin->SetPosition(rest);
        Step();
    }
    inRope = ball->Position() - start;
    free = other->Position() - hop::Vec3{50, start.y, 0};
}

}  // namespace rig
