#pragma once
// Component: the base of every behaviour. Hooks are named for the moments they run at:
//   OnCreated     once, when the component first exists on an object active in the hierarchy
//   OnEnabled     each time it becomes enabled on an active object (right after OnCreated the first time)
//   OnDisabled    each time it stops being enabled or its object becomes inactive, and before removal
//   OnFirstFrame  once, at the start of the first frame in which it is enabled, before any OnFrame
//   OnFrame       every frame (scaled delta in Time::DeltaTime())
//   OnLateFrame   every frame, after routines, delayed calls and tweens
//   OnPhysicsStep every fixed physics step, before the world steps
//   OnContact / OnTrigger  contact and trigger entry, delivered after the physics step
//   OnFocus / OnPause      the app lost or regained focus, was paused or resumed
//   OnDestroyed   once, when the component or its object is removed
// Only components that override OnFrame, OnLateFrame or OnPhysicsStep are visited for them, in the order
// they started (or were last enabled). One that waits for an event with nothing to do until then may
// leave a hook's visits (SleepHook) and come back to its place among the others when the event comes
// (WakeHook).

#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace hop {

class GameObject;
class Transform;
class FieldVisitor;
struct Collision;
class Collider;

enum HookFlags : uint8_t {
    kHookFrame = 1,
    kHookLateFrame = 2,
    kHookPhysics = 4,
};

class Component : public Object {
public:
    ~Component() override;

    GameObject* GetGameObject() const { return gameObject_; }
    inline Transform& GetTransform() const;  // defined in GameObject.h
    const std::string& Name() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    virtual const char* TypeName() const = 0;
    // Declares the component's settings once: loading, saving and inspection all go through here.
    virtual void Fields(FieldVisitor& v) {}

    // Timed routines hosted by this component; they end when it or its object is removed or deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();
    // Delayed call by name: the (component, name) pair identifies it for Cancel and IsInvoking.
    void Invoke(const char* name, float delay, void (*fn)(Component*));
    template <auto Method, class T>
    void Invoke(T* self, const char* name, float delay) {
        Invoke(name, delay, [](Component* c) { (static_cast<T*>(c)->*Method)(); });
    }
    void CancelInvoke(const char* name);
    bool IsInvoking(const char* name) const;

    // The hook (OnFrame, OnLateFrame or OnPhysicsStep) is not called from now until WakeHook, or until the
    // component is disabled (it comes back enabled awake). Only while it runs; the other hooks go on.
    void SleepHook(HookFlags hook);
    // Called again from the next visit of that hook on, in its place in the order; from this very walk
    // when woken during one in which its place is still ahead.
    void WakeHook(HookFlags hook);

    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    virtual void OnFirstFrame() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnContact(const Collision& collision) {}
    virtual void OnTrigger(Collider& other) {}
    virtual void OnFocus(bool hasFocus) {}
    virtual void OnPause(bool paused) {}
    virtual void OnDestroyed() {}

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Scene;
    friend class ComponentRegistry;
    friend class TemplateInstancer;
    friend void Destroy(GameObject*);
    friend void Destroy(Component*);
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool running_ = false;  // OnEnabled called and OnDisabled not yet
    uint8_t hooks_ = 0;
    uint8_t listed_ = 0;    // the hook lists it is in
    uint8_t asleep_ = 0;    // the hooks it sleeps in
    uint64_t listSeq_ = 0;  // its place in every hook list: when it started or was last enabled
};

// The hooks a component type overrides, found at compile time.
template <class T>
constexpr uint8_t HooksOf() {
    uint8_t f = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) f |= kHookFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>) f |= kHookLateFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>) f |= kHookPhysics;
    return f;
}

namespace detail {

// What dynamic_cast<To*> of a From* gives for one dynamic type: the type's type_info in the upper 48 bits, in the
// low 16 the result's offset from the source pointer plus 0x8000, or kNoCast for none; 0 is empty. A type
// takes the first empty slot of the kCastProbes from its hash on, so the few dozen types one walk meets (a
// UI tree's) do not push each other out, as they did in a table of one slot per hash.
inline constexpr uint64_t kNoCast = 0xffff;
inline constexpr unsigned kCastSlots = 64;
inline constexpr unsigned kCastProbes = 8;
static_assert(kCastSlots == 64, "the hash below takes six bits");
template <class To, class From>
inline std::atomic<uint64_t> castMemo[kCastSlots];

template <class T, class From>
T* CastAndRemember(From* c, uint64_t k, std::atomic<uint64_t>& slot) {
    using Byte = std::conditional_t<std::is_const_v<From>, const char, char>;
    T* t = dynamic_cast<T*>(c);
    if (!t) {
        slot.store((k << 16) | kNoCast, std::memory_order_relaxed);
    } else if (const ptrdiff_t d = reinterpret_cast<Byte*>(t) - reinterpret_cast<Byte*>(c);
               d >= -0x8000 && d < 0x7fff) {
        slot.store((k << 16) | static_cast<uint64_t>(d + 0x8000), std::memory_order_relaxed);
    }
    return t;
}

}  // namespace detail

// dynamic_cast<T*>(c) for a component (c not null). Its result depends only on the object's dynamic
// type, so it is remembered per (T, dynamic type): the searches made every step (GetComponent, the UI
// walk) cost a look-up, not a walk of the class graph whose type comparisons compare names.
template <class T, class From>
T* ComponentCast(From* c) {
    using To = std::remove_cv_t<T>;
    if constexpr (std::is_base_of_v<To, std::remove_cv_t<From>>) {
        return c;
    } else {
        using Byte = std::conditional_t<std::is_const_v<From>, const char, char>;
        const auto k = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&typeid(*c)));
        if (k >> 48) return dynamic_cast<T*>(c);
        std::atomic<uint64_t>* memo = detail::castMemo<To, std::remove_cv_t<From>>;
        const auto h = static_cast<unsigned>((k * 0x9e3779b97f4a7c15ull) >> 58);
        for (unsigned i = 0; i < detail::kCastProbes; ++i) {
            std::atomic<uint64_t>& slot = memo[(h + i) % detail::kCastSlots];
            const uint64_t w = slot.load(std::memory_order_relaxed);
            if ((w >> 16) == k) {
                const uint64_t low = w & 0xffff;
                if (low == detail::kNoCast) return nullptr;
                return reinterpret_cast<T*>(reinterpret_cast<Byte*>(c) + (static_cast<ptrdiff_t>(low) - 0x8000));
            }
            if (w == 0) return detail::CastAndRemember<T>(c, k, slot);
        }
        // Every slot it may take holds another type: the first is given to this one.
        return detail::CastAndRemember<T>(c, k, memo[h]);
    }
}

}  // namespace hop

// In a component class's public section: its type name for data files and logs. It leaves the access
// as it was, so what follows it is declared under an access specifier of its own.
#define HOP_COMPONENT(T)                         \
    static constexpr const char* kTypeName = #T; \
    const char* TypeName() const override { return kTypeName; }
