#pragma once
// One-method interfaces for objects called by UpdateSys::UpdateManager instead of engine hooks.

namespace UpdateSystem {

class IUpdatable {
public:
    virtual ~IUpdatable() = default;
    // Once per rendered frame, with the scaled frame delta.
    virtual void OnSystemUpdate(float deltaTime) = 0;
};

class IFixedUpdatable {
public:
    virtual ~IFixedUpdatable() = default;
    // Once per physics step, with the fixed step length.
    virtual void OnSystemFixedUpdate(float deltaTime) = 0;
};

class ISecondFixedUpdatable {
public:
    virtual ~ISecondFixedUpdatable() = default;
    // Once per physics step, after every IFixedUpdatable of the same step, with the same delta.
    virtual void OnSystemSecondFixedUpdate(float deltaTime) = 0;
};

class ILateUpdatable {
public:
    virtual ~ILateUpdatable() = default;
    virtual void OnSystemLateUpdate(float deltaTime) = 0;
};

}  // namespace UpdateSystem
