/*
 * Runs the frame loop and keeps what it drives in one process-wide State: the active scene, the
 * registered systems, the startup functions and the delayed calls. Frame advances the clocks
 * first, then passes control in turn to systems, scene, routines and delayed calls, so all of them
 * see the same frame number and delta. Changes asked for while a list is being walked are marked
 * or queued and applied when the walk ends. Once a scene is loaded, a further load waits for the
 * end of Frame, which lets Frame hold a plain scene pointer throughout.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cstring>

#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Template.h"
#include "platform/engine/Time.h"

namespace hop {

namespace {

// One delayed call. A null fn marks an entry as finished or cancelled; StepInvokes erases such
// entries later, so indexes stay valid while it walks. since is the frame in which the call was
// requested.
struct Invocation {
    Ref<Component> host;
    const char* name;
    float remaining;
    int64_t since;
    void (*fn)(Component*);
};

// Each value is the bit position of the matching SystemHooks flag, which lets RebuildHookLists
// test 1 << h; the assertion stops the two enums drifting apart.
enum Hook { kBeginFrame, kPhysicsStep, kOnFrame, kLateFrame, kRender, kHookCount };
static_assert(kSystemBeginFrame == 1 << kBeginFrame && kSystemPhysicsStep == 1 << kPhysicsStep &&
              kSystemOnFrame == 1 << kOnFrame && kSystemLateFrame == 1 << kLateFrame && kSystemRender == 1 << kRender);

// A null system is a hole left by a removal during a walk.
struct Listed {
    EngineSystem* system;
    uint8_t hooks;
};

struct State {
    std::unique_ptr<Scene> scene;
    std::string scenePath;
    std::string pendingLoad;
    bool loadRequested = false;
    bool startupBeforeRan = false;
    bool startupAfterRan = false;
    std::string sceneError;
    std::vector<Listed> systems;  // by order
    // For each hook the systems that override it, in the same order.
    std::vector<EngineSystem*> byHook[kHookCount];
    // Systems added while a list is walked (one made on first use inside another system's hook) join
    // them when the walk ends, and removed ones leave a hole until then: changing a vector at once would
    // move it under the walk.
    std::vector<Listed> addedDuringWalk;
    // Depth of nested walks; the lists may change shape only at 0.
    int walking = 0;
    bool holes = false;  // a system was removed during a walk
    std::vector<Invocation> invokes;
    std::vector<void (*)()> startup[2];
    // At process exit other services' statics may already be gone: a scene still loaded then is left
    // to the operating system rather than told it is being removed.
    ~State() { (void)scene.release(); }
};

// A function-local static, so a StartupRegistrar or system constructed during static
// initialisation in another source file finds the state ready.
State& St() {
    static State s;
    // Delayed calls and systems added in play (a first web request) do not grow these.
    static const bool reserved = [] {
        s.invokes.reserve(128);
        s.systems.reserve(64);
        for (auto& list : s.byHook) list.reserve(64);
        s.addedDuringWalk.reserve(16);
        return true;
    }();
    (void)reserved;
    return s;
}

// Adding a system twice keeps the first entry and its hooks. The list must have no holes here,
// because the comparison reads each system's order. With orders 0, 10, 10, 20, a new 10 goes to
// index 3, behind its equals.
void InsertSystem(State& s, Listed added) {
    auto& v = s.systems;
    if (std::any_of(v.begin(), v.end(), [&](const Listed& l) { return l.system == added.system; })) return;
    // After the systems of the same order, as a stable sort would put it (and without its buffer).
    v.insert(std::upper_bound(v.begin(), v.end(), added,
                              [](const Listed& a, const Listed& b) { return a.system->order < b.system->order; }),
             added);
}

void RebuildHookLists(State& s) {
    for (int h = 0; h < kHookCount; ++h) {
        s.byHook[h].clear();
        for (const Listed& l : s.systems)
            if (l.hooks & (1 << h)) s.byHook[h].push_back(l.system);
    }
}

// After the outermost walk: holes closed, systems added meanwhile put in their places.
void EndWalk(State& s) {
    // A hook can start another walk, and the inner one must leave the lists alone because the
    // outer one still indexes into them.
    if (--s.walking > 0) return;
    if (!s.holes && s.addedDuringWalk.empty()) return;
    // Holes go before the insertions, since InsertSystem dereferences every entry.
    if (s.holes) {
        s.holes = false;
        s.systems.erase(std::remove_if(s.systems.begin(), s.systems.end(), [](const Listed& l) { return !l.system; }),
                        s.systems.end());
    }
    for (const Listed& added : s.addedDuringWalk) InsertSystem(s, added);
    s.addedDuringWalk.clear();
    RebuildHookLists(s);
}

// The systems overriding one hook, in order.
template <class Fn>
void EachSystem(State& s, Hook hook, Fn fn) {
    // Raised before the first call so that AddSystem and RemoveSystem defer their changes. Each
    // slot is read just before its call, so a system removed earlier in the walk is skipped.
    ++s.walking;
    const auto& list = s.byHook[hook];
    for (size_t i = 0; i < list.size(); ++i)
        if (EngineSystem* sys = list[i]) fn(sys);
    EndWalk(s);
}

// Every system (for the calls every system takes).
template <class Fn>
void AllSystems(State& s, Fn fn) {
    ++s.walking;
    for (size_t i = 0; i < s.systems.size(); ++i)
        if (EngineSystem* sys = s.systems[i].system) fn(sys);
    EndWalk(s);
}

// A startup function must not register another for the same phase, as that could move the vector
// being iterated.
void RunStartup(StartupPhase phase) {
    for (auto fn : St().startup[static_cast<int>(phase)]) fn();
}

void DoLoad(const std::string& path) {
    State& s = St();
    if (s.scene) {
        // Systems are told while the scene's objects still exist, so they can let go of them
        // before DestroyAll.
        AllSystems(s, [&](EngineSystem* sys) { sys->OnSceneUnload(); });
        s.scene->DestroyAll();
        s.scene.reset();
    }
    if (!s.startupBeforeRan) {
        // Set before the functions run, so a load started by one of them does not run the phase
        // again.
        s.startupBeforeRan = true;
        RunStartup(StartupPhase::BeforeSceneLoad);
    }
    // The scene is created before its file is looked up. A failed load therefore still leaves an
    // active scene, with the reason in sceneError, and scenePath is set so that ReloadScene can
    // try again.
    s.scene = std::make_unique<Scene>(path);
    s.scenePath = path;
    s.sceneError.clear();
    auto file = Resources::Load<Template>(path);
    if (!file) {
        s.sceneError = Resources::LastError().empty() ? "scene \"" + path + "\" not found" : Resources::LastError();
        Log::Error("Scene not loaded: " + s.sceneError);
    } else if (!BuildScene(*s.scene, *file, s.sceneError)) {
        Log::Error("Scene not loaded: " + s.sceneError);
    }
    if (!s.startupAfterRan) {
        s.startupAfterRan = true;
        RunStartup(StartupPhase::AfterSceneLoad);
    }
}

void StepInvokes() {
    auto& list = St().invokes;
    const int64_t frame = Time::FrameCount();
    const float dt = Time::DeltaTime();
    // Calls added by the callbacks below lie past n and wait for the next frame.
    const size_t n = list.size();
    bool holes = false;
    for (size_t i = 0; i < n; ++i) {
        Invocation& inv = list[i];
        if (!inv.fn) {
            holes = true;
            continue;
        }
        if (!inv.host) {
            inv.fn = nullptr;
            holes = true;
            continue;
        }
        // The frame of the request does not count. With a delay of 0.05 requested in frame 10 and
        // a delta of 0.02, 0.03 remains after frame 11, 0.01 after frame 12, and the call runs in
        // frame 13.
        if (frame <= inv.since) continue;
        inv.remaining -= dt;
        if (inv.remaining > 0) continue;
        // Copied out because fn may grow the list and leave inv dangling. The entry is cleared
        // first, so during its own call IsInvoking no longer counts it and the callback can queue
        // itself again.
        auto fn = inv.fn;
        Component* host = inv.host.Get();
        inv.fn = nullptr;
        holes = true;
        fn(host);  // may add invocations: list may grow, not shrink
    }
    if (holes)
        list.erase(std::remove_if(list.begin(), list.end(), [](const Invocation& i) { return !i.fn; }), list.end());
}

}  // namespace

void Engine::LoadScene(std::string path) {
    State& s = St();
    if (!s.scene) {
        DoLoad(path);
        return;
    }
    // Several requests in one frame leave only the last.
    s.pendingLoad = std::move(path);
    s.loadRequested = true;
}

void Engine::ReloadScene() { LoadScene(St().scenePath); }

Scene* Engine::ActiveScene() { return St().scene.get(); }

const std::string& Engine::SceneError() { return St().sceneError; }

void Engine::Frame(float realDelta) {
    State& s = St();
    // A negative delta becomes 0, and a long stall is cut to kMaxDelta.
    float unscaled = std::clamp(realDelta, 0.0f, Time::kMaxDelta);
    Time::s_unscaledDelta = unscaled;
    Time::s_delta = unscaled * Time::s_timeScale;
    Time::s_gameTime += Time::s_delta;
    Time::s_unscaledTime += unscaled;
    ++Time::s_frame;

    EachSystem(s, kBeginFrame, [&](EngineSystem* sys) { sys->BeginFrame(); });
    // Read after BeginFrame, so a first scene loaded there takes part in this frame; one loaded by
    // a later hook starts with the next.
    Scene* scene = s.scene.get();
    if (scene) scene->RunFirstFrames();

    const float fixed = Time::s_fixedDelta;
    Time::s_accumulator += Time::s_delta;
    int steps = 0;
    // The small tolerance keeps rounding from postponing a step that is due. With a fixed delta of
    // 0.02, an accumulator of 0.05 gives two steps, if the cap allows them, and carries 0.01 over.
    while (Time::s_accumulator >= fixed - 1e-6 && steps < Time::kMaxStepsPerFrame) {
        Time::s_inFixedStep = true;
        if (scene) scene->RunPhysicsStep();
        EachSystem(s, kPhysicsStep, [&](EngineSystem* sys) { sys->PhysicsStep(fixed); });
        Routines::StepPhysics();
        Time::s_inFixedStep = false;
        // Advanced after the step, so code inside it sees the time at which the step began.
        Time::s_fixedTime += fixed;
        Time::s_accumulator -= fixed;
        ++steps;
    }
    // Drops the backlog when the cap is hit: 0.07 left over becomes 0.02, one step for the next
    // frame, so slow frames cannot pile up ever more physics work.
    if (steps == Time::kMaxStepsPerFrame && Time::s_accumulator > fixed) Time::s_accumulator = fixed;

    if (scene) scene->RunFrame();
    Routines::StepFrame();
    StepInvokes();
    EachSystem(s, kOnFrame, [&](EngineSystem* sys) { sys->OnFrame(Time::s_delta); });
    if (scene) scene->RunLateFrame();
    EachSystem(s, kLateFrame, [&](EngineSystem* sys) { sys->OnLateFrame(); });
    EachSystem(s, kRender, [&](EngineSystem* sys) { sys->OnRender(); });
    Routines::StepEndOfFrame();
    Input::ClearEvents();
    if (scene) scene->Reclaim();
    if (s.loadRequested) {
        // Cleared before loading, so a load requested while the new scene is being built survives
        // to the end of the next frame.
        s.loadRequested = false;
        DoLoad(s.pendingLoad);
    }
}

void Engine::SendFocus(bool hasFocus) {
    if (Scene* sc = ActiveScene()) sc->SendFocus(hasFocus);
}

void Engine::SendPause(bool paused) {
    if (Scene* sc = ActiveScene()) sc->SendPause(paused);
}

// The list does not own the system, which must be removed before it is destroyed. Its order is
// read on insertion; changing it later does not move it.
void Engine::AddSystem(EngineSystem* system, uint8_t hooks) {
    State& s = St();
    if (s.walking > 0) {
        s.addedDuringWalk.push_back({system, hooks});
        return;
    }
    InsertSystem(s, {system, hooks});
    RebuildHookLists(s);
}

void Engine::RemoveSystem(EngineSystem* system) {
    State& s = St();
    auto& pending = s.addedDuringWalk;
    // A system added and removed within the same walk never reaches the lists.
    pending.erase(std::remove_if(pending.begin(), pending.end(), [&](const Listed& l) { return l.system == system; }),
                  pending.end());
    if (s.walking > 0) {
        for (Listed& l : s.systems)
            if (l.system == system) {
                // Nulling the slot also lets the system be added again during this walk, since
                // InsertSystem will not find it as a duplicate.
                l.system = nullptr;
                s.holes = true;
            }
        for (auto& list : s.byHook) std::replace(list.begin(), list.end(), system, static_cast<EngineSystem*>(nullptr));
        return;
    }
    s.systems.erase(
        std::remove_if(s.systems.begin(), s.systems.end(), [&](const Listed& l) { return l.system == system; }),
        s.systems.end());
    RebuildHookLists(s);
}

// A function registered after its phase has run is kept but not called.
void Engine::OnStartup(StartupPhase phase, void (*fn)()) { St().startup[static_cast<int>(phase)].push_back(fn); }

// Systems stay registered and the startup flags stay set, so a scene loaded after a reset does not
// repeat the startup phases.
void Engine::Reset() {
    State& s = St();
    if (s.scene) {
        AllSystems(s, [&](EngineSystem* sys) { sys->OnSceneUnload(); });
        s.scene->DestroyAll();
        s.scene.reset();
    }
    Routines::Clear();
    s.invokes.clear();
    s.loadRequested = false;
    s.scenePath.clear();
    s.sceneError.clear();
    Time::s_delta = Time::s_unscaledDelta = 0;
    Time::s_timeScale = 1;
    Time::s_gameTime = Time::s_unscaledTime = Time::s_fixedTime = Time::s_accumulator = 0;
    Time::s_frame = 0;
}

// Only the name pointer is stored, so the text must outlive the call, as a literal does. Repeating
// a request adds a second call rather than replacing the first.
void Engine::Invoke(Component* host, const char* name, float delay, void (*fn)(Component*)) {
    if (!host || !fn) return;
    St().invokes.push_back({Ref<Component>(host), name, delay, Time::FrameCount(), fn});
}

// A null name cancels all of the host's calls. Entries are only marked, which makes this usable
// from inside a delayed call while StepInvokes walks the list.
void Engine::CancelInvoke(const Component* host, const char* name) {
    for (Invocation& inv : St().invokes)
        if (inv.fn && inv.host.RawUnchecked() == host && (!name || std::strcmp(inv.name, name) == 0)) inv.fn = nullptr;
}

// Unlike in CancelInvoke, name must not be null.
bool Engine::IsInvoking(const Component* host, const char* name) {
    for (const Invocation& inv : St().invokes)
        if (inv.fn && inv.host.Get() == host && std::strcmp(inv.name, name) == 0) return true;
    return false;
}

void Component::Invoke(const char* name, float delay, void (*fn)(Component*)) { Engine::Invoke(this, name, delay, fn); }
void Component::CancelInvoke(const char* name) { Engine::CancelInvoke(this, name); }
bool Component::IsInvoking(const char* name) const { return Engine::IsInvoking(this, name); }

}  // namespace hop
