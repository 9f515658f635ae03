#pragma once
// Event<Args...>: the one callback list of the engine and the game.
//  - Subscribe appends a (target, function) pair; the same pair may be added more than once.
//  - Unsubscribe removes the last pair equal to the one given.
//  - Raise calls a snapshot of the list, in order, synchronously. Handlers may subscribe or unsubscribe
//    during a raise; the raise that is running is not affected.
// Raising never allocates: the list is copy-on-write and a raise only takes a reference to the current
// array. Subscribing may allocate.

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Trace.h"

namespace hop {

template <class... Args>
class Event {
public:
    using Thunk = void (*)(void* target, Args... args);

    struct Delegate {
        void* target = nullptr;
        Thunk thunk = nullptr;
        bool operator==(const Delegate&) const = default;
    };

    explicit Event(const char* name = nullptr) : name_(name) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Member function handler: evt.Subscribe<&Cls::OnThing>(this).
    template <auto Method, class T>
    void Subscribe(T* target) {
        Add({static_cast<void*>(target), &MemberThunk<Method, T>});
    }
    template <auto Method, class T>
    void Unsubscribe(T* target) {
        Remove({static_cast<void*>(target), &MemberThunk<Method, T>});
    }

    // Free function or capture-less lambda, with an optional context pointer passed back as target.
    void Subscribe(Thunk fn, void* target = nullptr) { Add({target, fn}); }
    void Unsubscribe(Thunk fn, void* target = nullptr) { Remove({target, fn}); }

    void Raise(Args... args) const {
        if (Trace::Active() && name_) Trace::Write(name_, TraceArgs(args...));
        std::shared_ptr<const List> snapshot = list_;
        if (!snapshot) return;
        for (const Delegate& d : *snapshot) d.thunk(d.target, args...);
    }

    size_t Count() const { return list_ ? list_->size() : 0; }
    bool Contains(void* target) const {
        if (!list_) return false;
        for (const Delegate& d : *list_)
            if (d.target == target) return true;
        return false;
    }
    void Clear() { list_.reset(); }
    const char* Name() const { return name_; }

private:
    using List = std::vector<Delegate>;

    template <auto Method, class T>
    static void MemberThunk(void* target, Args... args) {
        (static_cast<T*>(target)->*Method)(args...);
    }

    // Writes go to a private copy when a raise still holds the current array.
    List& Writable() {
        if (!list_) {
            list_ = std::make_shared<List>();
        } else if (list_.use_count() > 1) {
            list_ = std::make_shared<List>(*list_);
        }
        return const_cast<List&>(*list_);
    }
    void Add(Delegate d) { Writable().push_back(d); }
    void Remove(Delegate d) {
        if (!list_) return;
        for (size_t i = list_->size(); i-- > 0;) {
            if ((*list_)[i] == d) {
                List& l = Writable();
                l.erase(l.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    const char* name_;
    std::shared_ptr<const List> list_;
};

}  // namespace hop
