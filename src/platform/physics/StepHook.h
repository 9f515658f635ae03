#pragma once
// Work that runs inside every physics step, registered with the world by the systems beside physics
// (the rope solver), so that physics knows nothing of them.

namespace hop {

class PhysicsStepHook {
public:
    // Before Bullet's step, after bodies took their transforms and velocities (dt in seconds).
    virtual void BeforeWorldStep(float dt) = 0;
    // After the step's contacts and triggers were delivered.
    virtual void AfterWorldStep() {}

protected:
    ~PhysicsStepHook() = default;
};

}  // namespace hop
