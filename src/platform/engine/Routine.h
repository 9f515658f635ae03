#pragma once
// Timed routines: C++20 coroutines hosted by a component and resumed by the engine.
//
//   Routine Blink() {
//       while (true) {
//           co_await Seconds{0.5f};   // game time; resumes on the first frame the wait has run out
//           ...
//       }
//   }
//   handle_ = StartRoutine(Blink());
//
// A routine runs at once until its first wait. Waits: NextFrame{}, Seconds{t} (scaled game time,
// counted down by each later frame's duration, done when no longer positive; always at least one
// frame), NextPhysicsStep{}, EndOfFrame{} (after drawing), WaitUntil{fn}, anything with AsWait() (a web
// request), and another Routine
// (runs it and resumes when it ends). A routine ends when it returns, is stopped by its handle, or its
// host is removed or its host's object deactivated.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>
#include "platform/engine/Coroutine.h"

namespace hop {

class Component;
struct RoutineState;

enum class WaitKind : uint8_t { None, Frame, Seconds, Physics, EndOfFrame, Until, Child };

struct NextFrame {};
struct NextPhysicsStep {};
struct EndOfFrame {};
struct Seconds {
    float seconds = 0;
};
struct WaitUntil {
    bool (*predicate)(void* ctx) = nullptr;
    void* ctx = nullptr;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        WaitKind wait = WaitKind::None;
        float remaining = 0;
        int64_t sinceFrame = 0;
        WaitUntil until;
        uint32_t id = 0;       // scheduler entry id, 0 until started
        uint32_t childId = 0;  // routine awaited by this one
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        // Frames come from a pool of blocks kept by size, so starting a routine in play does not
        // allocate once a routine of its size has run before (or the pool was filled at start-up).
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(NextPhysicsStep);
        std::suspend_always await_transform(EndOfFrame);
        std::suspend_always await_transform(Seconds s);
        std::suspend_always await_transform(WaitUntil w);
        // Anything that says how to wait for it (a web request): co_await thing.
        template <class T>
        requires requires(T& t) {
            { t.AsWait() } -> std::same_as<WaitUntil>;
        }
        std::suspend_always await_transform(T& thing) { return await_transform(thing.AsWait()); }
        struct ChildAwaiter {
            bool done;
            bool await_ready() const noexcept { return done; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        ChildAwaiter await_transform(Routine child);
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { Reset(); }

    Handle Release() { return std::exchange(h_, {}); }
    bool Valid() const { return static_cast<bool>(h_); }

private:
    explicit Routine(Handle h) : h_(h) {}
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// Identifies a started routine; stale handles are harmless.
struct RoutineHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// The engine's routine runner.
// The pool behind routine frames.
class RoutineFrames {
public:
    // Makes sure count blocks of each size class up to maxSize are free (one allocation for all).
    static void Reserve(std::size_t maxSize, int count);
    // Blocks handed out now (tests).
    static int InUse();
};

class Routines {
public:
    static RoutineHandle Start(Component* host, Routine routine);
    static void Stop(RoutineHandle handle);
    static void StopAll(const Component* host);
    static bool Running(RoutineHandle handle);
    static size_t Count();

    // Called by the engine loop.
    static void StepFrame();
    static void StepPhysics();
    static void StepEndOfFrame();
    static void Clear();
};

}  // namespace hop
