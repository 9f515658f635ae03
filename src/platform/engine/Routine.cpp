/*
 * Runs coroutines as game routines, each tied to a host component. Started and awaited routines
 * both enter through StartEntry, which runs them at once up to their first wait. await_transform
 * records that wait in the promise, and the Step functions test it in a Pass and resume what is
 * ready through ResumeAt. The scheduler owns the frames and refers to routines by id, since
 * entries move when the vector grows or is compacted. Frame memory comes from a pool shared by the
 * promise's operator new and operator delete.
 */
#include "platform/engine/Routine.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace hop {

namespace {

// Routine frames by size class (64-byte steps up to 4 KB); a freed block goes back to its class's free
// list and is never returned to the heap. Larger frames use the heap directly. The engine runs on one
// thread, as do routines. Reserved room is carved a block at a time when first asked for, so a
// reserve writes none of its pages.
constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = 64;
// The link is stored in the free block itself, so a block in use carries no header.
struct FreeBlock {
    FreeBlock* next;
};
struct Room {
    char* next = nullptr;
    char* end = nullptr;
};
struct FramePool {
    FreeBlock* free[kClasses] = {};
    Room room[kClasses] = {};
    // Counts pooled frames only; those too large for a class are not included.
    int inUse = 0;
};
FramePool& Pool() {
    static FramePool p;
    return p;
}
// Rounds up to whole grains: 64 bytes give class 0, 65 give class 1 with its 128-byte blocks, and
// 4096 gives 63, the last class.
std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }
std::size_t BlockOf(std::size_t cls) { return (cls + 1) * kGrain; }

void PushFree(std::size_t cls, char* at) {
    auto* b = reinterpret_cast<FreeBlock*>(at);
    b->next = Pool().free[cls];
    Pool().free[cls] = b;
}

// Gives a class the room [at, at + bytes); what was left of its room before goes to its free list.
void AddRoom(std::size_t cls, char* at, std::size_t bytes) {
    Room& r = Pool().room[cls];
    // A Room is a single range, so the old remainder must be moved out before the new range
    // replaces it.
    for (; r.next != r.end; r.next += BlockOf(cls)) PushFree(cls, r.next);
    r = {at, at + bytes};
}

std::size_t Blocks(std::size_t cls) {
    const Room& r = Pool().room[cls];
    std::size_t n = static_cast<std::size_t>(r.end - r.next) / BlockOf(cls);
    for (FreeBlock* b = Pool().free[cls]; b; b = b->next) ++n;
    return n;
}

// An empty h marks an ended routine whose entry awaits Compact. A parent of 0 means no routine
// awaits this one. stopped asks for the end of a routine that is running and so cannot be
// destroyed yet.
struct Entry {
    uint32_t id = 0;
    Routine::Handle h;
    Ref<Component> host;
    uint32_t parent = 0;
    bool running = false;
    bool stopped = false;
};

struct Scheduler {
    std::vector<Entry> entries;
    uint32_t nextId = 1;
    int64_t physicsSteps = 0;
    int depth = 0;       // nested passes (a routine resumed from inside another's resume)
    bool holes = false;  // an entry ended since the last compaction
};

Scheduler& S() {
    static Scheduler s = [] {
        Scheduler fresh;
        fresh.entries.reserve(256);
        return fresh;
    }();
    return s;
}

// The pointer holds only until entries grows or is compacted, so look the id up again after
// anything that may run a routine.
Entry* Find(uint32_t id) {
    for (Entry& e : S().entries)
        if (e.id == id && e.h) return &e;
    return nullptr;
}

bool HostOk(const Entry& e) {
    Component* c = e.host.Get();
    return c && c->GetGameObject() && c->GetGameObject()->ActiveInHierarchy();
}

void Destroy(Entry& e) {
    if (!e.h) return;
    Routine::Handle h = e.h;
    // Cleared before the frame goes: destroying it runs the destructors of its locals, and these
    // must already see the routine as ended.
    e.h = {};
    S().holes = true;
    uint32_t id = e.id;
    h.destroy();
    // Routines awaited by the one destroyed end with it.
    for (size_t i = 0; i < S().entries.size(); ++i) {
        // Indexed afresh each round, as a destructor run by Destroy may change the vector. The id
        // was copied above for the same reason.
        Entry& c = S().entries[i];
        if (c.h && c.parent == id) {
            if (c.running) c.stopped = true;
            else Destroy(c);
        }
    }
}

// Resumes entry at index i; returns after it suspends or ends.
void ResumeAt(size_t i) {
    auto& entries = S().entries;
    entries[i].running = true;
    Routine::Handle h = entries[i].h;
    ++S().depth;
    h.resume();
    --S().depth;
    Entry& e = S().entries[i];  // the vector may have grown
    e.running = false;
    if (!e.stopped && !h.done()) return;
    // A stopped routine does not wake its parent here; the parent's Child wait sees it gone in a
    // later StepFrame.
    bool finished = !e.stopped;
    uint32_t id = e.id, parent = e.parent;
    Destroy(e);
    // A routine waiting for this one carries on at once.
    if (!finished || !parent) return;
    auto& all = S().entries;
    for (size_t k = 0; k < all.size(); ++k) {
        Entry& p = all[k];
        if (p.id == parent && p.h && !p.running && p.h.promise().wait == WaitKind::Child &&
            p.h.promise().childId == id) {
            p.h.promise().wait = WaitKind::None;
            ResumeAt(k);
            break;
        }
    }
}

void Compact() {
    Scheduler& s = S();
    // Erasing shifts indexes, and ResumeAt and Pass hold one across a resume, so compaction waits
    // until the outermost resume is over.
    if (s.depth > 0 || !s.holes) return;
    s.holes = false;
    s.entries.erase(std::remove_if(s.entries.begin(), s.entries.end(), [](const Entry& e) { return !e.h; }),
                    s.entries.end());
}

uint32_t StartEntry(Component* host, Routine::Handle h, uint32_t parent) {
    Scheduler& s = S();
    uint32_t id = s.nextId++;
    // Skips 0 when the counter wraps, because 0 stands for no parent.
    if (s.nextId == 0) s.nextId = 1;
    h.promise().id = id;
    // Added before the first resume, so that the routine can already be found by id when it awaits
    // a child. It may have ended by the time this returns, so callers check with Find.
    s.entries.push_back(Entry{id, h, Ref<Component>(host), parent, false, false});
    ResumeAt(s.entries.size() - 1);
    return id;
}

template <class Ready>
void Pass(Ready ready) {
    auto& entries = S().entries;
    // Routines started during the pass land at n or beyond and are left for a later pass.
    size_t n = entries.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries[i];
        if (!e.h || e.running) continue;
        if (!HostOk(e)) {
            // An inactive or removed host ends its routines for good; they are not paused until it
            // is active again.
            Destroy(e);
            continue;
        }
        if (ready(e.h.promise())) ResumeAt(i);
    }
    Compact();
}

}  // namespace

// Returning without a rethrow takes the routine to its final suspend point, so it counts as
// finished and a waiting parent carries on.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& ex) {
        Log::Error(std::string("Routine ended by an exception: ") + ex.what());
    } catch (...) {
        Log::Error("Routine ended by an exception");
    }
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = WaitKind::Frame;
    // StepFrame wants a later frame than this: a wait begun in frame 10 ends in frame 11 at the
    // earliest, even if StepFrame has yet to run in frame 10.
    sinceFrame = Time::FrameCount();
    return {};
}
std::suspend_always Routine::promise_type::await_transform(NextPhysicsStep) {
    wait = WaitKind::Physics;
    sinceFrame = S().physicsSteps;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(EndOfFrame) {
    wait = WaitKind::EndOfFrame;
    sinceFrame = Time::FrameCount();
    return {};
}
std::suspend_always Routine::promise_type::await_transform(Seconds s) {
    wait = WaitKind::Seconds;
    remaining = s.seconds;
    sinceFrame = Time::FrameCount();
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    wait = WaitKind::Until;
    until = w;
    sinceFrame = Time::FrameCount();
    return {};
}
Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine child) {
    Entry* self = Find(id);
    Component* host = self ? self->host.Get() : nullptr;
    Routine::Handle h = child.Release();
    if (!h) return {true};
    // The child takes this routine's host and runs now, inside the parent's await. If it ends
    // before its first wait, no wait is recorded.
    uint32_t cid = StartEntry(host, h, id);
    if (!Find(cid)) return {true};
    wait = WaitKind::Child;
    childId = cid;
    return {false};
}

void* Routine::promise_type::operator new(std::size_t size) {
#ifdef HOPLINE_SANITIZE
    return ::operator new(size);  // the sanitizer sees each frame's life
#endif
    const std::size_t cls = ClassOf(size);
    if (cls >= kClasses) return ::operator new(size);
    FramePool& p = Pool();
    if (FreeBlock* b = p.free[cls]) {
        p.free[cls] = b->next;
        ++p.inUse;
        return b;
    }
    const std::size_t block = BlockOf(cls);
    Room& r = p.room[cls];
    // With no free block and no room left, eight blocks are taken at once: a 300-byte frame falls
    // in class 4, so 8 * 320 = 2560 bytes are allocated.
    if (r.next == r.end) AddRoom(cls, static_cast<char*>(::operator new(block * 8)), block * 8);
    char* at = r.next;
    r.next += block;
    ++p.inUse;
    return at;
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
#ifdef HOPLINE_SANITIZE
    ::operator delete(frame);
    return;
#endif
    // The size is the one operator new received, so it leads to the same class, or to the heap for
    // a large frame.
    const std::size_t cls = ClassOf(size);
    if (cls >= kClasses) {
        ::operator delete(frame);
        return;
    }
    FramePool& p = Pool();
    auto* b = static_cast<FreeBlock*>(frame);
    b->next = p.free[cls];
    p.free[cls] = b;
    --p.inUse;
}

// Before the first scene: blocks for the routines a level starts in play.
const StartupRegistrar kReserveFrames(StartupPhase::BeforeSceneLoad, [] { RoutineFrames::Reserve(1024, 16); });

// Tops up each class up to maxSize to count available blocks; blocks in use do not count. From an
// empty pool, Reserve(1024, 16) covers classes 0 to 15 and takes 16 * (64 + 128 + ... + 1024) =
// 139264 bytes.
void RoutineFrames::Reserve(std::size_t maxSize, int count) {
    const std::size_t want = static_cast<std::size_t>(std::max(count, 0));
    std::size_t need[kClasses] = {};
    std::size_t total = 0;
    for (std::size_t cls = 0; cls <= ClassOf(maxSize) && cls < kClasses; ++cls) {
        const std::size_t have = Blocks(cls);
        if (have < want) need[cls] = (want - have) * BlockOf(cls);
        total += need[cls];
    }
    if (total == 0) return;
    // One block for all classes: large enough to be mapped fresh, so its pages stay unwritten until
    // a frame is carved from them.
    char* at = static_cast<char*>(::operator new(total));
    for (std::size_t cls = 0; cls < kClasses; ++cls) {
        if (!need[cls]) continue;
        AddRoom(cls, at, need[cls]);
        at += need[cls];
    }
}

int RoutineFrames::InUse() { return Pool().inUse; }

RoutineHandle Routines::Start(Component* host, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h || !host) {
        // Release has handed the frame over, so it must be destroyed here when there is no host to
        // run it for.
        if (h) h.destroy();
        return {};
    }
    uint32_t id = StartEntry(host, h, 0);
    Compact();
    // Gives an empty handle when the routine already ended during its first run.
    return Find(id) ? RoutineHandle{id} : RoutineHandle{};
}

void Routines::Stop(RoutineHandle handle) {
    if (!handle) return;
    Entry* e = Find(handle.id);
    if (!e) return;
    // A frame cannot be destroyed while its code is executing; the routine runs on to its next
    // suspension, where ResumeAt destroys it.
    if (e->running) e->stopped = true;
    else Destroy(*e);
    Compact();
}

void Routines::StopAll(const Component* host) {
    auto& entries = S().entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        // Compares the stored address, because Get would give null for a host already removed and
        // its routines would be missed.
        if (e.h && e.host.RawUnchecked() == host) {
            if (e.running) e.stopped = true;
            else Destroy(e);
        }
    }
    Compact();
}

bool Routines::Running(RoutineHandle handle) { return handle && Find(handle.id) != nullptr; }

size_t Routines::Count() {
    size_t n = 0;
    for (const Entry& e : S().entries)
        if (e.h) ++n;
    return n;
}

void Routines::StepFrame() {
    const int64_t frame = Time::FrameCount();
    const float dt = Time::DeltaTime();
    Pass([&](Routine::promise_type& p) {
        switch (p.wait) {
            case WaitKind::Frame:
                return frame > p.sinceFrame;
            case WaitKind::Seconds:
                if (frame <= p.sinceFrame) return false;
                // The frame in which the wait began is not counted. With 0.05 s and steps of 0.02,
                // remaining goes to 0.03, 0.01 and -0.01, so the third later frame resumes it.
                p.remaining -= dt;
                // Written as a negation so that a NaN ends the wait instead of holding it for
                // ever.
                return !(p.remaining > 0);
            case WaitKind::Until:
                return frame > p.sinceFrame && p.until.predicate(p.until.ctx);
            case WaitKind::Child:
                // Catches a child that was stopped or lost its host; one that finishes wakes its
                // parent directly in ResumeAt.
                return Find(p.childId) == nullptr;
            default:
                return false;
        }
    });
}

void Routines::StepPhysics() {
    // Counted before the pass, so a wait begun between steps ends in this one, while a wait begun
    // during this pass needs the next.
    const int64_t step = ++S().physicsSteps;
    Pass([&](Routine::promise_type& p) { return p.wait == WaitKind::Physics && step > p.sinceFrame; });
}

void Routines::StepEndOfFrame() {
    // Needs no frame check: a wait begun earlier in the frame ends now, and one begun in this pass
    // is not visited again until the next.
    Pass([&](Routine::promise_type& p) { return p.wait == WaitKind::EndOfFrame; });
}

// Call it only while no routine is running, since frames are destroyed without checking for that.
// nextId is kept, so an old handle does not match a routine started afterwards.
void Routines::Clear() {
    for (Entry& e : S().entries) {
        if (e.h) {
            Routine::Handle h = e.h;
            e.h = {};
            h.destroy();
        }
    }
    S().entries.clear();
}

}  // namespace hop
