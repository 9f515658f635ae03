#pragma once
// A process-wide dispatcher that calls registered objects once per frame and once per physics step.
//
// Start/Stop calls only touch buffers; the active sets change at the top of a pass, so objects may
// register or unregister themselves or others from inside a callback. A callback that throws is logged
// and its object dropped from the next pass. Objects are not owned; a destroyed object is forgotten at
// once (the interfaces' destructors call Forget), also when that happens inside a pass: it is not called
// again, not even later in the same pass.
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

    // Called by the interfaces' destructors: drops element from its sets.
    static void Forget(UpdateSystem::IUpdatable* element);
    static void Forget(UpdateSystem::IFixedUpdatable* element);
    static void Forget(UpdateSystem::ISecondFixedUpdatable* element);
    static void Forget(UpdateSystem::ILateUpdatable* element);

    // One pass of each loop.
    static void DoUpdate();
    static void DoFixedUpdate();
    static void DoLateUpdate();

private:
    template <class T>
    using Set = std::unordered_set<T*>;
    // Made once and never destroyed: objects destroyed during the program's exit still forget themselves.
    template <class T>
    static Set<T>& Make() {
        return *new Set<T>;
    }

    static inline Set<UpdateSystem::IUpdatable>& Updatables = Make<UpdateSystem::IUpdatable>();
    static inline Set<UpdateSystem::IUpdatable>& UpdateInsertBuffer = Make<UpdateSystem::IUpdatable>();
    static inline Set<UpdateSystem::IUpdatable>& UpdateRemoveBuffer = Make<UpdateSystem::IUpdatable>();
    static inline Set<UpdateSystem::IFixedUpdatable>& FixedUpdatables = Make<UpdateSystem::IFixedUpdatable>();
    static inline Set<UpdateSystem::IFixedUpdatable>& FixedUpdateInsertBuffer = Make<UpdateSystem::IFixedUpdatable>();
    static inline Set<UpdateSystem::IFixedUpdatable>& FixedUpdateRemoveBuffer = Make<UpdateSystem::IFixedUpdatable>();
    static inline Set<UpdateSystem::ISecondFixedUpdatable>& SecondFixedUpdatables =
        Make<UpdateSystem::ISecondFixedUpdatable>();
    static inline Set<UpdateSystem::ISecondFixedUpdatable>& SecondFixedUpdateInsertBuffer =
        Make<UpdateSystem::ISecondFixedUpdatable>();
    static inline Set<UpdateSystem::ISecondFixedUpdatable>& SecondFixedUpdateRemoveBuffer =
        Make<UpdateSystem::ISecondFixedUpdatable>();
    static inline Set<UpdateSystem::ILateUpdatable>& LateUpdatables = Make<UpdateSystem::ILateUpdatable>();
    static inline Set<UpdateSystem::ILateUpdatable>& LateUpdateInsertBuffer = Make<UpdateSystem::ILateUpdatable>();
    static inline Set<UpdateSystem::ILateUpdatable>& LateUpdateRemoveBuffer = Make<UpdateSystem::ILateUpdatable>();
};

}  // namespace UpdateSys
