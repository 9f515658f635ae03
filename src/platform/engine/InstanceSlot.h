#pragma once
// The scene-singleton rule: the first component to claim the slot becomes the instance; a later one is
// refused (and removes its own component); a removed instance reads as absent.
//
//   static inline InstanceSlot<GameSettings> s_instance;
//   static GameSettings* Instance() { return s_instance.Get(); }
//   void OnCreated() override { if (!s_instance.Claim(this)) Destroy(this); }

#include "platform/engine/Object.h"

namespace hop {

template <class T>
class InstanceSlot {
public:
    // True when c is now (or already was) the instance.
    bool Claim(T* c) {
        T* live = ref_.Get();
        if (live && live != c) return false;
        ref_ = c;
        return true;
    }
    T* Get() const { return ref_.Get(); }
    void Release(const T* c) {
        if (ref_.Get() == c) ref_.Reset();
    }

private:
    Ref<T> ref_;
};

}  // namespace hop
