#pragma once
// Observable signals with zero, one or two payload values, on a multicast subject.
//
//   SignalsFramework::Signal<int32_t> scored;
//   Subscription s = scored.Subscribe(observer);   // observer: IObserver<int32_t>
//   scored.Fire(3);                                // OnNext(3) on every current subscriber, in order
//   s.Dispose();
//
// A subscription is a plain handle: dropping it keeps the delivery going (as with any disposable),
// disposing it twice or after the signal is gone does nothing. Only next-value notices reach
// observers; errors and completion are never sent.

#include <memory>
#include <utility>

#include "platform/engine/Event.h"

namespace SignalsFramework {

// The payload of a signal without values.
struct Unit {
    bool operator==(const Unit&) const = default;
};

template <class T, class T1>
struct NonAllocTuple {
    T X1{};
    T1 X2{};
};

template <class T>
class IObserver {
public:
    virtual ~IObserver() = default;
    virtual void OnNext(T value) = 0;
    virtual void OnError() {}
    virtual void OnCompleted() {}
};

class Subscription {
public:
    Subscription() = default;
    template <class T>
    Subscription(std::weak_ptr<hop::Event<T>> event, typename hop::Event<T>::Thunk thunk, void* target)
        : state_(std::make_shared<Model<T>>(std::move(event), thunk, target)) {}

    // Ends the delivery; later calls do nothing.
    void Dispose() {
        if (state_) state_->Dispose();
        state_.reset();
    }
    bool Disposed() const { return !state_; }

private:
    struct Concept {
        virtual ~Concept() = default;
        virtual void Dispose() = 0;
    };
    template <class T>
    struct Model final : Concept {
        Model(std::weak_ptr<hop::Event<T>> e, typename hop::Event<T>::Thunk t, void* o)
            : event(std::move(e)), thunk(t), target(o) {}
        void Dispose() override {
            if (auto e = event.lock()) e->Unsubscribe(thunk, target);
        }
        std::weak_ptr<hop::Event<T>> event;
        typename hop::Event<T>::Thunk thunk;
        void* target;
    };
    std::shared_ptr<Concept> state_;
};

template <class T>
class IObservable {
public:
    virtual ~IObservable() = default;
    virtual Subscription Subscribe(IObserver<T>& observer) = 0;
};

// Multicast subject: delivers each value synchronously to a snapshot of the current subscribers.
// The event carries a pointer to the value, so any payload type works and none is copied per handler.
template <class T>
class Subject final : public IObservable<T> {
public:
    Subject() : event_(std::make_shared<Event>()) {}
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    void OnNext(const T& value) { event_->Raise(&value); }
    Subscription Subscribe(IObserver<T>& observer) override {
        event_->Subscribe(&Deliver, &observer);
        return Subscription(std::weak_ptr<Event>(event_), &Deliver, &observer);
    }
    size_t ObserverCount() const { return event_->Count(); }

private:
    using Event = hop::Event<const T*>;
    static void Deliver(void* observer, const T* value) { static_cast<IObserver<T>*>(observer)->OnNext(*value); }
    std::shared_ptr<Event> event_;
};

// Signal<> carries no value, Signal<T> one, Signal<T, T1> a NonAllocTuple of two.
template <class T = void, class T1 = void>
class Signal;

template <>
class Signal<void, void> final : public IObservable<Unit> {
public:
    void Fire() { _signalStream.OnNext(Unit{}); }
    Subscription Subscribe(IObserver<Unit>& observer) override { return _signalStream.Subscribe(observer); }

private:
    Subject<Unit> _signalStream;
};

template <class T>
class Signal<T, void> final : public IObservable<T> {
public:
    void Fire(T data) { _signalStream.OnNext(data); }
    Subscription Subscribe(IObserver<T>& observer) override { return _signalStream.Subscribe(observer); }

private:
    Subject<T> _signalStream;
};

template <class T, class T1>
class Signal final : public IObservable<NonAllocTuple<T, T1>> {
public:
    void Fire(T data, T1 data2) { _signalStream.OnNext(NonAllocTuple<T, T1>{std::move(data), std::move(data2)}); }
    Subscription Subscribe(IObserver<NonAllocTuple<T, T1>>& observer) override {
        return _signalStream.Subscribe(observer);
    }

private:
    Subject<NonAllocTuple<T, T1>> _signalStream;
};

}  // namespace SignalsFramework
