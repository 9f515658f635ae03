#pragma once
// A process-wide dispatcher that calls registered objects once per frame and once per physics step.
//
// Start/Stop calls only touch buffers; the active sets change at the top of a pass, so objects may
// register or unregister themselves or others from inside a callback. A callback that throws is logged
// and its object dropped from the next pass. Objects are not owned: unregister before destruction.
//
// Where the passes run: the dispatcher is an engine system with order kOrder (before the other systems),
// so DoUpdate runs after components' OnFrame, routines and delayed calls and before tweens and
// particles; DoFixedUpdate runs in each physics step after components' OnPhysicsStep and before the
// physics world steps.

#include <unordered_set>

#include "foundation/UpdateInterfaces.h"

namespace UpdateSys {

class UpdateManager {
public:
    static constexpr int kOrder = -1000;

    // Hooks DoUpdate into the frame loop and DoFixedUpdate into the physics-step loop. Runs once, on
    // its own, before the first scene loads; later calls do nothing.
    static void Init();

    static void StartUpdate(UpdateSystem::IUpdatable* element);
    static void StopUpdate(UpdateSystem::IUpdatable* element);
    static void StartFixedUpdate(UpdateSystem::IFixedUpdatable* element);
    static void StopFixedUpdate(UpdateSystem::IFixedUpdatable* element);
    static void StartSecondFixedUpdate(UpdateSystem::ISecondFixedUpdatable* element);
    static void StopSecondFixedUpdate(UpdateSystem::ISecondFixedUpdatable* element);
    // Accepted, but the late loop is never driven: nothing calls DoLateUpdate.
    static void StartLateUpdate(UpdateSystem::ILateUpdatable* element);
    static void StopLateUpdate(UpdateSystem::ILateUpdatable* element);

    // One pass of each loop.
    static void DoUpdate();
    static void DoFixedUpdate();
    static void DoLateUpdate();

private:
    template <class T>
    using Set = std::unordered_set<T*>;

    static inline Set<UpdateSystem::IUpdatable> Updatables;
    static inline Set<UpdateSystem::IUpdatable> UpdateInsertBuffer;
    static inline Set<UpdateSystem::IUpdatable> UpdateRemoveBuffer;
    static inline Set<UpdateSystem::IFixedUpdatable> FixedUpdatables;
    static inline Set<UpdateSystem::IFixedUpdatable> FixedUpdateInsertBuffer;
    static inline Set<UpdateSystem::IFixedUpdatable> FixedUpdateRemoveBuffer;
    static inline Set<UpdateSystem::ISecondFixedUpdatable> SecondFixedUpdatables;
    static inline Set<UpdateSystem::ISecondFixedUpdatable> SecondFixedUpdateInsertBuffer;
    static inline Set<UpdateSystem::ISecondFixedUpdatable> SecondFixedUpdateRemoveBuffer;
    static inline Set<UpdateSystem::ILateUpdatable> LateUpdatables;
    static inline Set<UpdateSystem::ILateUpdatable> LateUpdateInsertBuffer;
    static inline Set<UpdateSystem::ILateUpdatable> LateUpdateRemoveBuffer;
};

}  // namespace UpdateSys
