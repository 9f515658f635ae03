/*
 * Drives registered objects in passes: a pass first applies the buffered starts and stops to its
 * active set, reads the frame or step delta once, then calls each object through CallAll. Each of
 * the four interfaces has its own active set, insert buffer and remove buffer, and the same
 * templates serve them all. While a pass runs, its active set stays unchanged; starts, stops,
 * failures and destroyed objects are only noted and take effect in the next pass, except that
 * destroyed ones are also skipped at once. The sets are unordered, so no call order among objects
 * may be relied on, and nothing here locks, so all calls belong on one thread.
 */
#include "foundation/UpdateManager.h"

#include <exception>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace UpdateSys {

namespace {

// Start passes the insert buffer as addTo and Stop passes the remove buffer, so the last request
// before a pass wins: Start then Stop leaves the object only in the remove buffer. Repeated
// requests collapse, since both are sets.
template <class T>
void Request(std::unordered_set<T*>& addTo, std::unordered_set<T*>& removeFrom, T* element) {
    if (!element) return;  // a null entry would crash the pass, not fail one call
    addTo.insert(element);
    removeFrom.erase(element);
}

// Removes go first, so an object found in both buffers ends up active. That happens when a
// callback starts its own object and then throws, because CallAll adds to the remove buffer
// without touching the insert buffer.
template <class T>
void ApplyBuffers(std::unordered_set<T*>& active, std::unordered_set<T*>& inserts, std::unordered_set<T*>& removes) {
    if (!removes.empty()) {
        for (T* e : removes) active.erase(e);
        removes.clear();
    }
    if (!inserts.empty()) {
        for (T* e : inserts) active.insert(e);
        inserts.clear();
    }
}

// The platform gives no stack trace for a C++ exception, so that part of the line stays empty.
void LogFailure(const char* prefix, const char* message) {
    hop::Log::Error(std::string(prefix) + message + " Stack: ");
}

// The active set a pass is going through, and the objects of it destroyed meanwhile: the set cannot
// change under the pass, so they are skipped and go at the top of the next one. Passes do not nest.
const void* g_passing = nullptr;
std::unordered_set<const void*> g_gone;

// Runs from destructors, so element serves only as a key and is never dereferenced. The pending
// insert goes in either case, or the next pass would activate a dead pointer.
template <class T>
void Drop(std::unordered_set<T*>& active, std::unordered_set<T*>& inserts, std::unordered_set<T*>& removes,
          T* element) {
    inserts.erase(element);
    // Comparing set addresses tells whether the running pass is over this very set; a pass over
    // another set does not prevent erasing from this one.
    if (g_passing == &active) {
        removes.insert(element);
        // If a new object takes the same address and starts within this pass, Request cancels the
        // removal, and g_gone still holds the new object back until the next pass.
        g_gone.insert(element);
    } else {
        removes.erase(element);
        active.erase(element);
    }
}

template <class T, class Call>
void CallAll(std::unordered_set<T*>& active, std::unordered_set<T*>& removes, const char* prefix, Call call) {
    g_passing = &active;
    for (T* e : active) {
        if (!g_gone.empty() && g_gone.count(e)) continue;
        // Caught per object, so one failure does not keep the rest of the set from being called.
        try {
            call(e);
        } catch (const std::exception& ex) {
            LogFailure(prefix, ex.what());
            // Only buffered: erasing from active here would invalidate the iterator the loop
            // stands on.
            removes.insert(e);
        } catch (...) {
            LogFailure(prefix, "");
            removes.insert(e);
        }
    }
    g_passing = nullptr;
    // Must be emptied after each pass, or a later object at a reused address would be skipped.
    g_gone.clear();
}

constexpr const char* kUpdateError = "[Update] Unhandled ex:: ";
constexpr const char* kFixedUpdateError = "[FixedUpdate] Unhandled ex:: ";

// The main-thread host that steps the two loops.
class Dispatcher final : public hop::EngineSystem {
public:
    Dispatcher() { order = UpdateManager::kOrder; }
    void OnFrame(float) override { UpdateManager::DoUpdate(); }
    void PhysicsStep(float) override { UpdateManager::DoFixedUpdate(); }
};

const hop::StartupRegistrar kInitAtStartup(hop::StartupPhase::BeforeSceneLoad, &UpdateManager::Init);

}  // namespace

void UpdateManager::Init() {
    // Static, because the engine is given its address and calls it long after Init has returned.
    static Dispatcher dispatcher;
    static bool started = false;
    if (started) return;
    started = true;
    hop::Engine::AddSystem(&dispatcher);
}

void UpdateManager::StartUpdate(UpdateSystem::IUpdatable* e) { Request(UpdateInsertBuffer, UpdateRemoveBuffer, e); }
void UpdateManager::StopUpdate(UpdateSystem::IUpdatable* e) { Request(UpdateRemoveBuffer, UpdateInsertBuffer, e); }
void UpdateManager::StartFixedUpdate(UpdateSystem::IFixedUpdatable* e) {
    Request(FixedUpdateInsertBuffer, FixedUpdateRemoveBuffer, e);
}
void UpdateManager::StopFixedUpdate(UpdateSystem::IFixedUpdatable* e) {
    Request(FixedUpdateRemoveBuffer, FixedUpdateInsertBuffer, e);
}
void UpdateManager::StartSecondFixedUpdate(UpdateSystem::ISecondFixedUpdatable* e) {
    Request(SecondFixedUpdateInsertBuffer, SecondFixedUpdateRemoveBuffer, e);
}
void UpdateManager::StopSecondFixedUpdate(UpdateSystem::ISecondFixedUpdatable* e) {
    Request(SecondFixedUpdateRemoveBuffer, SecondFixedUpdateInsertBuffer, e);
}
void UpdateManager::StartLateUpdate(UpdateSystem::ILateUpdatable* e) {
    Request(LateUpdateInsertBuffer, LateUpdateRemoveBuffer, e);
}
void UpdateManager::StopLateUpdate(UpdateSystem::ILateUpdatable* e) {
    Request(LateUpdateRemoveBuffer, LateUpdateInsertBuffer, e);
}

void UpdateManager::Forget(UpdateSystem::IUpdatable* e) { Drop(Updatables, UpdateInsertBuffer, UpdateRemoveBuffer, e); }
void UpdateManager::Forget(UpdateSystem::IFixedUpdatable* e) {
    Drop(FixedUpdatables, FixedUpdateInsertBuffer, FixedUpdateRemoveBuffer, e);
}
void UpdateManager::Forget(UpdateSystem::ISecondFixedUpdatable* e) {
    Drop(SecondFixedUpdatables, SecondFixedUpdateInsertBuffer, SecondFixedUpdateRemoveBuffer, e);
}
void UpdateManager::Forget(UpdateSystem::ILateUpdatable* e) {
    Drop(LateUpdatables, LateUpdateInsertBuffer, LateUpdateRemoveBuffer, e);
}

void UpdateManager::DoUpdate() {
    ApplyBuffers(Updatables, UpdateInsertBuffer, UpdateRemoveBuffer);
    const float deltaTime = hop::Time::DeltaTime();
    CallAll(Updatables, UpdateRemoveBuffer, kUpdateError,
            [deltaTime](UpdateSystem::IUpdatable* e) { e->OnSystemUpdate(deltaTime); });
}

void UpdateManager::DoFixedUpdate() {
    ApplyBuffers(FixedUpdatables, FixedUpdateInsertBuffer, FixedUpdateRemoveBuffer);
    const float deltaTime = hop::Time::FixedDeltaTime();
    CallAll(FixedUpdatables, FixedUpdateRemoveBuffer, kFixedUpdateError,
            [deltaTime](UpdateSystem::IFixedUpdatable* e) { e->OnSystemFixedUpdate(deltaTime); });
    // Applied after the fixed calls, so a registration made by one of them counts in this step.
    ApplyBuffers(SecondFixedUpdatables, SecondFixedUpdateInsertBuffer, SecondFixedUpdateRemoveBuffer);
    // Shares its prefix with the first fixed pass, so the log text alone does not tell which of
    // the two failed.
    CallAll(SecondFixedUpdatables, SecondFixedUpdateRemoveBuffer, kFixedUpdateError,
            [deltaTime](UpdateSystem::ISecondFixedUpdatable* e) { e->OnSystemSecondFixedUpdate(deltaTime); });
}

void UpdateManager::DoLateUpdate() {
    ApplyBuffers(LateUpdatables, LateUpdateInsertBuffer, LateUpdateRemoveBuffer);
    const float deltaTime = hop::Time::DeltaTime();
    CallAll(LateUpdatables, LateUpdateRemoveBuffer, kUpdateError,
            [deltaTime](UpdateSystem::ILateUpdatable* e) { e->OnSystemLateUpdate(deltaTime); });
}

}  // namespace UpdateSys

namespace UpdateSystem {

// The type of this picks the Forget overload, so an object with several of these interfaces is
// dropped from each one's sets by the matching base destructor.
IUpdatable::~IUpdatable() { UpdateSys::UpdateManager::Forget(this); }
IFixedUpdatable::~IFixedUpdatable() { UpdateSys::UpdateManager::Forget(this); }
ISecondFixedUpdatable::~ISecondFixedUpdatable() { UpdateSys::UpdateManager::Forget(this); }
ILateUpdatable::~ILateUpdatable() { UpdateSys::UpdateManager::Forget(this); }

}  // namespace UpdateSystem
