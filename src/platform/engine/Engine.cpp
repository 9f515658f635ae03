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

struct Invocation {
    Ref<Component> host;
    const char* name;
    float remaining;
    int64_t since;
    void (*fn)(Component*);
};

struct State {
    std::unique_ptr<Scene> scene;
    std::string scenePath;
    std::string pendingLoad;
    bool loadRequested = false;
    bool startupBeforeRan = false;
    bool startupAfterRan = false;
    std::string sceneError;
    std::vector<EngineSystem*> systems;
    // Systems added while the list is walked (one made on first use inside another system's hook) join
    // it when the walk ends, and removed ones leave a hole until then: changing the vector at once would
    // move it under the walk.
    std::vector<EngineSystem*> addedDuringWalk;
    int walking = 0;
    bool holes = false;  // a system was removed during a walk
    std::vector<Invocation> invokes;
    std::vector<void (*)()> startup[2];
    // At process exit other services' statics may already be gone: a scene still loaded then is left
    // to the operating system rather than told it is being removed.
    ~State() { (void)scene.release(); }
};

State& St() {
    static State s;
    // Delayed calls and systems added in play (a first web request) do not grow these.
    static const bool reserved = (s.invokes.reserve(128), s.systems.reserve(64), s.addedDuringWalk.reserve(16), true);
    (void)reserved;
    return s;
}

void InsertSystem(std::vector<EngineSystem*>& v, EngineSystem* system) {
    if (std::find(v.begin(), v.end(), system) != v.end()) return;
    // After the systems of the same order, as a stable sort would put it (and without its buffer).
    v.insert(std::upper_bound(v.begin(), v.end(), system,
                              [](const EngineSystem* a, const EngineSystem* b) { return a->order < b->order; }),
             system);
}

template <class Fn>
void EachSystem(Fn fn) {
    State& s = St();
    ++s.walking;
    for (size_t i = 0; i < s.systems.size(); ++i)
        if (EngineSystem* sys = s.systems[i]) fn(sys);
    if (--s.walking > 0) return;
    if (s.holes) {
        s.holes = false;
        s.systems.erase(std::remove(s.systems.begin(), s.systems.end(), nullptr), s.systems.end());
    }
    if (s.addedDuringWalk.empty()) return;
    for (EngineSystem* added : s.addedDuringWalk) InsertSystem(s.systems, added);
    s.addedDuringWalk.clear();
}

void RunStartup(StartupPhase phase) {
    for (auto fn : St().startup[static_cast<int>(phase)]) fn();
}

void DoLoad(const std::string& path) {
    State& s = St();
    if (s.scene) {
        EachSystem([&](EngineSystem* sys) { sys->OnSceneUnload(); });
        s.scene->DestroyAll();
        s.scene.reset();
    }
    if (!s.startupBeforeRan) {
        s.startupBeforeRan = true;
        RunStartup(StartupPhase::BeforeSceneLoad);
    }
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
        if (frame <= inv.since) continue;
        inv.remaining -= dt;
        if (inv.remaining > 0) continue;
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
    s.pendingLoad = std::move(path);
    s.loadRequested = true;
}

void Engine::ReloadScene() { LoadScene(St().scenePath); }

Scene* Engine::ActiveScene() { return St().scene.get(); }

const std::string& Engine::SceneError() { return St().sceneError; }

void Engine::Frame(float realDelta) {
    State& s = St();
    float unscaled = std::clamp(realDelta, 0.0f, Time::kMaxDelta);
    Time::s_unscaledDelta = unscaled;
    Time::s_delta = unscaled * Time::s_timeScale;
    Time::s_gameTime += Time::s_delta;
    Time::s_unscaledTime += unscaled;
    ++Time::s_frame;

    EachSystem([&](EngineSystem* sys) { sys->BeginFrame(); });
    Scene* scene = s.scene.get();
    if (scene) scene->RunFirstFrames();

    const float fixed = Time::s_fixedDelta;
    Time::s_accumulator += Time::s_delta;
    int steps = 0;
    while (Time::s_accumulator >= fixed - 1e-6 && steps < Time::kMaxStepsPerFrame) {
        Time::s_inFixedStep = true;
        if (scene) scene->RunPhysicsStep();
        EachSystem([&](EngineSystem* sys) { sys->PhysicsStep(fixed); });
        Routines::StepPhysics();
        Time::s_inFixedStep = false;
        Time::s_fixedTime += fixed;
        Time::s_accumulator -= fixed;
        ++steps;
    }
    if (steps == Time::kMaxStepsPerFrame && Time::s_accumulator > fixed) Time::s_accumulator = fixed;

    if (scene) scene->RunFrame();
    Routines::StepFrame();
    StepInvokes();
    EachSystem([&](EngineSystem* sys) { sys->OnFrame(Time::s_delta); });
    if (scene) scene->RunLateFrame();
    EachSystem([&](EngineSystem* sys) { sys->OnLateFrame(); });
    EachSystem([&](EngineSystem* sys) { sys->OnRender(); });
    Routines::StepEndOfFrame();
    Input::ClearEvents();
    if (scene) scene->Reclaim();
    if (s.loadRequested) {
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

void Engine::AddSystem(EngineSystem* system) {
    State& s = St();
    if (s.walking > 0) s.addedDuringWalk.push_back(system);
    else InsertSystem(s.systems, system);
}

void Engine::RemoveSystem(EngineSystem* system) {
    State& s = St();
    auto& pending = s.addedDuringWalk;
    pending.erase(std::remove(pending.begin(), pending.end(), system), pending.end());
    if (s.walking > 0) {
        std::replace(s.systems.begin(), s.systems.end(), system, static_cast<EngineSystem*>(nullptr));
        s.holes = true;
    } else s.systems.erase(std::remove(s.systems.begin(), s.systems.end(), system), s.systems.end());
}

void Engine::OnStartup(StartupPhase phase, void (*fn)()) { St().startup[static_cast<int>(phase)].push_back(fn); }

void Engine::Reset() {
    State& s = St();
    if (s.scene) {
        EachSystem([&](EngineSystem* sys) { sys->OnSceneUnload(); });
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

void Engine::Invoke(Component* host, const char* name, float delay, void (*fn)(Component*)) {
    if (!host || !fn) return;
    St().invokes.push_back({Ref<Component>(host), name, delay, Time::FrameCount(), fn});
}

void Engine::CancelInvoke(const Component* host, const char* name) {
    for (Invocation& inv : St().invokes)
        if (inv.fn && inv.host.RawUnchecked() == host && (!name || std::strcmp(inv.name, name) == 0)) inv.fn = nullptr;
}

bool Engine::IsInvoking(const Component* host, const char* name) {
    for (const Invocation& inv : St().invokes)
        if (inv.fn && inv.host.Get() == host && std::strcmp(inv.name, name) == 0) return true;
    return false;
}

void Component::Invoke(const char* name, float delay, void (*fn)(Component*)) { Engine::Invoke(this, name, delay, fn); }
void Component::CancelInvoke(const char* name) { Engine::CancelInvoke(this, name); }
bool Component::IsInvoking(const char* name) const { return Engine::IsInvoking(this, name); }

}  // namespace hop
