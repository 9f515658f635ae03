#pragma once
// The engine loop. One frame, in order:
//   systems BeginFrame (input) -> OnFirstFrame of new components -> physics steps (fixed 0.02 s from an
//   accumulator, at most Time::kMaxStepsPerFrame): components' OnPhysicsStep, systems' PhysicsStep
//   (world step, contact notices), routines waiting for the physics step -> OnFrame -> routines ->
//   delayed calls -> systems OnFrame (tweens, particles) -> OnLateFrame -> systems OnLateFrame ->
//   systems OnRender -> end-of-frame routines -> removed objects reclaimed -> a requested scene load.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/Scene.h"

namespace hop {

// A process-wide service stepped by the loop (physics world, tweens, particles, UI, rendering).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void BeginFrame() {}
    virtual void PhysicsStep(float fixedDelta) {}
    virtual void OnFrame(float delta) {}
    virtual void OnLateFrame() {}
    virtual void OnRender() {}
    // The scene's objects are about to be removed for a load or reload.
    virtual void OnSceneUnload() {}
    // Lower runs first.
    int order = 0;
};

// The hooks a system type overrides, found at compile time: the loop calls a system only for those. A
// system known only as an EngineSystem is called for all of them.
enum SystemHooks : uint8_t {
    kSystemBeginFrame = 1,
    kSystemPhysicsStep = 2,
    kSystemOnFrame = 4,
    kSystemLateFrame = 8,
    kSystemRender = 16,
    kSystemAllHooks = 31,
};
template <class T>
constexpr uint8_t SystemHooksOf() {
    if constexpr (std::is_same_v<T, EngineSystem>) {
        return kSystemAllHooks;
    } else {
        uint8_t f = 0;
        if constexpr (!std::is_same_v<decltype(&T::BeginFrame), void (EngineSystem::*)()>) f |= kSystemBeginFrame;
        if constexpr (!std::is_same_v<decltype(&T::PhysicsStep), void (EngineSystem::*)(float)>)
            f |= kSystemPhysicsStep;
        if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (EngineSystem::*)(float)>) f |= kSystemOnFrame;
        if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), void (EngineSystem::*)()>) f |= kSystemLateFrame;
        if constexpr (!std::is_same_v<decltype(&T::OnRender), void (EngineSystem::*)()>) f |= kSystemRender;
        return f;
    }
}

enum class StartupPhase { BeforeSceneLoad, AfterSceneLoad };

class Engine {
public:
    // Loads the scene at an asset path ("scenes/Main"): at once when nothing is loaded yet, otherwise at
    // the end of the current frame. Process-wide state survives; scene objects do not.
    static void LoadScene(std::string path);
    static void ReloadScene();
    static Scene* ActiveScene();
    // The last scene loading error ("" when fine).
    static const std::string& SceneError();

    // Runs one frame of unscaled duration realDelta (clamped to Time::kMaxDelta).
    static void Frame(float realDelta);
    static void SendFocus(bool hasFocus);
    static void SendPause(bool paused);

    template <class T>
    static void AddSystem(T* system) {
        AddSystem(static_cast<EngineSystem*>(system), SystemHooksOf<T>());
    }
    static void AddSystem(EngineSystem* system, uint8_t hooks);
    static void RemoveSystem(EngineSystem* system);

    // Work that runs once per process, before the first scene is built or right after it.
    static void OnStartup(StartupPhase phase, void (*fn)());

    // Removes the scene and every routine and delayed call; resets the clocks (tests start clean).
    static void Reset();

    // Delayed calls by (component, name).
    static void Invoke(Component* host, const char* name, float delay, void (*fn)(Component*));
    static void CancelInvoke(const Component* host, const char* name);
    static bool IsInvoking(const Component* host, const char* name);
};

struct StartupRegistrar {
    StartupRegistrar(StartupPhase phase, void (*fn)()) { Engine::OnStartup(phase, fn); }
};

}  // namespace hop
