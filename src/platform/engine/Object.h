#pragma once
// Object: base of game objects and components, with an identity that weak handles check.
// Ref<T>: a weak handle that reads as absent from the moment its object is removed.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace hop {

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // False from the moment the object is removed (its memory may live a little longer).
    bool Alive() const { return Generation(slot_) == gen_; }
    uint32_t Slot() const { return slot_; }
    uint32_t Gen() const { return gen_; }

    static uint32_t Generation(uint32_t slot) { return s_generations[slot]; }

protected:
    friend void Destroy(class GameObject*);
    friend void Destroy(class Component*);
    Object();
    // Makes every handle to this object read as absent.
    void Kill();

private:
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
    static inline std::vector<uint32_t> s_generations{1};
    static inline std::vector<uint32_t> s_free;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Set(p); }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o)
        : ptr_(o.RawUnchecked()), slot_(o.SlotUnchecked()), gen_(o.GenUnchecked()) {}
    Ref& operator=(T* p) {
        Set(p);
        return *this;
    }

    T* Get() const { return ptr_ && Object::Generation(slot_) == gen_ ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { ptr_ = nullptr; }

    T* RawUnchecked() const { return ptr_; }
    uint32_t SlotUnchecked() const { return slot_; }
    uint32_t GenUnchecked() const { return gen_; }

private:
    void Set(T* p) {
        ptr_ = p;
        if (p) {
            const Object* o = p;
            slot_ = o->Slot();
            gen_ = o->Gen();
        } else {
            slot_ = 0;
            gen_ = 0;
        }
    }
    T* ptr_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
};

// False when p is absent or removed: the engine's object comparison treats removed objects as absent.
template <class T>
bool IsAlive(const T* p) {
    return p && static_cast<const Object*>(p)->Alive();
}

}  // namespace hop
