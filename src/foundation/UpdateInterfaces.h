#pragma once
// One-method interfaces for objects called by UpdateSys::UpdateManager instead of engine hooks.
// Destroying an object unregisters it at once, so the dispatcher never calls an object that is gone.

namespace UpdateSystem {

class IUpdatable {
public:
    virtual ~IUpdatable();
    // Once per rendered frame, with the scaled frame delta.
    virtual void OnSystemUpdate(float deltaTime) = 0;
};

class IFixedUpdatable {
public:
    virtual ~IFixedUpdatable();
    // Once per physics step, with the fixed step length.
    virtual void OnSystemFixedUpdate(float deltaTime) = 0;
};

class ISecondFixedUpdatable {
public:
    virtual ~ISecondFixedUpdatable();
    // Once per physics step, after every IFixedUpdatable of the same step, with the same delta.
    virtual void OnSystemSecondFixedUpdate(float deltaTime) = 0;
};

class ILateUpdatable {
public:
    virtual ~ILateUpdatable();
    virtual void OnSystemLateUpdate(float deltaTime) = 0;
};

}  // namespace UpdateSystem
