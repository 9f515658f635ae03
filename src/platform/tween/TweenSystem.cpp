/*
 * Keeps tweens in a pool and plays them once per frame. OnFrame steps the top-level records: Step
 * uses up the delay, Start captures the starting values, and Goto turns a position into a pass and
 * a time within it. A value tween is then written by Apply, while a sequence moves its children
 * through AdvanceSequence and MoveChild, which call Goto again for each child. Ending a tween only
 * marks it dead. Slots are released in the sweep after stepping, so records stay valid while
 * callbacks run, and code that runs a callback checks the root's dead flag before going on.
 */
#include "platform/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace hop {

using namespace tween_detail;

namespace {

// Passes of a looping sequence played through in one frame; beyond this a very short sequence skips
// ahead instead of holding up the frame.
constexpr int kMaxPassesPerStep = 64;

Vec3 AsVec3(const V4& v) { return {v.c[0], v.c[1], v.c[2]}; }
V4 Axpy(const V4& a, const V4& b, float s = 1) {
    V4 r;
    for (int i = 0; i < 4; ++i) r.c[i] = a.c[i] + b.c[i] * s;
    return r;
}
V4 Sub(const V4& a, const V4& b) { return Axpy(a, b, -1); }

// Has zero slope at 0 and 1, so neighbouring swings meet without a kink.
float Smooth(float t) { return t * t * (3 - 2 * t); }

// Multiplier of the punch vector at eased time t: rest, then vibration swings that shrink to nothing,
// the swings back scaled by elasticity, then rest again.
float PunchCurve(float t, int32_t vibration, float elasticity) {
    const int n = std::max(vibration, 1);
    const int segments = n + 1;
    // Heights at the segment borders. With vibration 4 and elasticity 0.5 they are 0, 1, -0.375,
    // 0.5, -0.125, 0.
    auto point = [&](int k) -> float {
        if (k <= 0 || k > n) return 0;
        int j = k - 1;
        float a = static_cast<float>(n - j) / static_cast<float>(n);
        return j % 2 == 0 ? a : -a * elasticity;
    };
    float x = Mathf::Clamp01(t) * static_cast<float>(segments);
    // At t = 1 x equals the segment count. Holding i on the last segment makes u = 1, which lands
    // on the closing 0.
    int i = std::min(static_cast<int>(std::floor(x)), segments - 1);
    float u = x - static_cast<float>(i);
    float a = point(i), b = point(i + 1);
    return a + (b - a) * Smooth(u);
}

// The rotation q applied k times (k may be fractional).
Quat Power(Quat q, float k) {
    q = q.Normalized();
    // q and -q are the same orientation. Taking the one with w >= 0 keeps the angle at 180 degrees
    // or less, so the shorter turn is the one repeated.
    if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
    float w = Mathf::Clamp(q.w, -1.0f, 1.0f);
    float s = std::sqrt(std::max(0.0f, 1 - w * w));
    // Hardly any rotation means no usable axis, and the division by s below would blow up.
    if (s < 1e-6f) return Quat::Identity();
    float angle = 2 * std::acos(w) * kRad2Deg;
    return Quat::AngleAxis(angle * k, {q.x / s, q.y / s, q.z / s});
}

}  // namespace

void tween_detail::ReservePath(Record& r) {
    // The start position counts as a point too. Three waypoints at resolution 10 give n = 4 and 3
    // * 10 + 1 = 31 samples, exactly what BuildPath adds.
    const size_t n = r.waypoints.size() + 1;
    const size_t count =
        r.pathType == PathType::Linear || n < 3 ? n : (n - 1) * static_cast<size_t>(std::max(r.resolution, 1)) + 1;
    r.samples.reserve(count);
    r.lengths.reserve(count);
}

namespace {

// Passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the tangents, so adjoining
// segments join smoothly.
Vec3 CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) * 0.5f;
}

void BuildPath(Record& r, Vec3 start) {
    r.samples.clear();
    r.lengths.clear();
    const size_t n = r.waypoints.size() + 1;
    ReservePath(r);
    // Point 0 is where the object was at the start. Relative waypoints are offsets from that
    // start, not from the waypoint before.
    auto P = [&](size_t i) { return i == 0 ? start : r.waypoints[i - 1] + (r.relative ? start : Vec3{}); };
    if (r.pathType == PathType::Linear || n < 3) {
        for (size_t i = 0; i < n; ++i) r.samples.push_back(P(i));
    } else {
        const int res = std::max(r.resolution, 1);
        for (size_t i = 0; i + 1 < n; ++i) {
            // The ends have no outer neighbour, so one is made by mirroring: points at 0 and 3
            // give -3 before the first.
            Vec3 p0 = i == 0 ? P(0) * 2 - P(1) : P(i - 1);
            Vec3 p3 = i + 2 >= n ? P(n - 1) * 2 - P(n - 2) : P(i + 2);
            // Each segment leaves out its own end, which the next one adds as its start. The last
            // point is added after the loop, so no sample is doubled.
            for (int s = 0; s < res; ++s)
                r.samples.push_back(
                    CatmullRom(p0, P(i), P(i + 1), p3, static_cast<float>(s) / static_cast<float>(res)));
        }
        r.samples.push_back(P(n - 1));
    }
    float total = 0;
    for (size_t i = 0; i < r.samples.size(); ++i) {
        if (i > 0) total += Vec3::Distance(r.samples[i - 1], r.samples[i]);
        r.lengths.push_back(total);
    }
}

// The point a fraction f of the path's length along it.
Vec3 PathAt(const Record& r, float f) {
    if (r.samples.empty()) return {};
    const float total = r.lengths.back();
    // The points all coincide, so there is no length to measure a fraction of.
    if (total <= 0) return r.samples.back();
    // The clamp means that an ease overshooting 0..1 stops at the ends of the path instead of
    // running past them.
    const float d = Mathf::Clamp01(f) * total;
    // Searching by length rather than sample number gives even speed over uneven segments. With
    // lengths 0, 3, 7 and f = 0.5, d is 3.5, so i = 2 and u = 0.5 / 4 = 0.125. The first length is
    // 0 and d is not negative, so i is at least 1.
    auto it = std::upper_bound(r.lengths.begin(), r.lengths.end(), d);
    if (it == r.lengths.end()) return r.samples.back();
    size_t i = static_cast<size_t>(it - r.lengths.begin());
    float a = r.lengths[i - 1], b = r.lengths[i];
    float u = b > a ? (d - a) / (b - a) : 0;
    return Vec3::Lerp(r.samples[i - 1], r.samples[i], u);
}

Quat LookAlong(Vec3 dir, PathMode mode) {
    switch (mode) {
        case PathMode::Sidescroller2D:
            return Quat::AngleAxis(std::atan2(dir.y, dir.x) * kRad2Deg, {0, 0, 1});
        case PathMode::TopDown2D:
            return Quat::AngleAxis(std::atan2(dir.x, dir.z) * kRad2Deg, {0, 1, 0});
        default: {
            Vec3 n = dir.Normalized();
            // Rounding can push a normalized component just past 1, where asin has no result. An
            // upward direction gives a negative pitch.
            float pitch = -std::asin(Mathf::Clamp(n.y, -1.0f, 1.0f)) * kRad2Deg;
            float yaw = std::atan2(n.x, n.z) * kRad2Deg;
            return Quat::Euler(pitch, yaw, 0);
        }
    }
}

float EaseOf(const Record& r, float f) {
    // Linear (sequences, rotators) here, as EaseValue has it, without the call and its switch.
    if (r.ease == Ease::Linear) return f <= 0 ? 0.0f : f >= 1 ? 1.0f : f;
    if (r.ease == Ease::Custom && r.curve) return r.curve->Evaluate(f);
    return EaseValue(r.ease, f);
}

V4 Read(const Record& r) {
    switch (r.prop) {
        case Prop::Position:
            return Pack(r.transform->Position());
        case Prop::LocalPosition:
            return Pack(r.transform->LocalPosition());
        case Prop::LocalScale:
            return Pack(r.transform->LocalScale());
        case Prop::Rotation:
        case Prop::LocalRotation:
            // Start and Apply handle rotations through ReadRotation and WriteRotation, so this
            // case has nothing to read.
            return {};
        case Prop::Accessor:
            break;
    }
    return std::visit(
        [](const auto& a) -> V4 {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, std::monostate>) {
                return {};
            } else {
                // Without a getter the tween starts from zero.
                if (!a.get) return {};
                auto v = a.get();
                using T = decltype(v);
                if constexpr (std::is_same_v<T, float>) return Pack(v);
                else if constexpr (std::is_same_v<T, int32_t>) return Pack(static_cast<float>(v));
                else if constexpr (std::is_same_v<T, Vec2>) return Pack(v.x, v.y);
                else if constexpr (std::is_same_v<T, Vec3>) return Pack(v);
                else return Pack(v.r, v.g, v.b, v.a);
            }
        },
        r.accessor);
}

void Write(Record& r, V4 v) {
    if (r.snapping)
        for (float& c : v.c) c = std::round(c);
    switch (r.prop) {
        case Prop::Position:
            r.transform->SetPosition(AsVec3(v));
            return;
        case Prop::LocalPosition:
            r.transform->SetLocalPosition(AsVec3(v));
            return;
        case Prop::LocalScale:
            r.transform->SetLocalScale(AsVec3(v));
            return;
        case Prop::Rotation:
        case Prop::LocalRotation:
            return;
        case Prop::Accessor:
            break;
    }
    std::visit(
        [&v](auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (!std::is_same_v<A, std::monostate>) {
                if (!a.set) return;
                using T = decltype(a.get());
                // The type is taken from the getter's return type without calling it.
                if constexpr (std::is_same_v<T, float>) a.set(v.c[0]);
                else if constexpr (std::is_same_v<T, int32_t>) a.set(static_cast<int32_t>(std::lround(v.c[0])));
                else if constexpr (std::is_same_v<T, Vec2>) a.set(Vec2{v.c[0], v.c[1]});
                else if constexpr (std::is_same_v<T, Vec3>) a.set(AsVec3(v));
                else a.set(Color{v.c[0], v.c[1], v.c[2], v.c[3]});
            }
        },
        r.accessor);
}

// The property decides between world and parent space; WriteRotation must make the same choice, or
// the captured start would not match what is written.
Quat ReadRotation(const Record& r) {
    return r.prop == Prop::Rotation ? r.transform->Rotation() : r.transform->LocalRotation();
}

void WriteRotation(Record& r, Quat q) {
    if (r.prop == Prop::Rotation) r.transform->SetRotation(q);
    else r.transform->SetLocalRotation(q);
}

}  // namespace

TweenSystem& TweenSystem::Get() {
    // The first call creates the system and registers it with the engine; later calls return the
    // same instance.
    static TweenSystem* s = [] {
        auto* sys = new TweenSystem();  // lives for the process, like the engine's other services
        Engine::AddSystem(sys);
        return sys;
    }();
    return *s;
}

// A level's tweens (movers, rotators, a launch, the result screens) fit without the pool growing in play.
TweenSystem::TweenSystem() {
    order = 100;
    Reserve(512);
    pathRoom_.resize(4);
    for (PathRoom& p : pathRoom_) {
        p.waypoints.reserve(16);
        p.samples.reserve(256);
        p.lengths.reserve(256);
    }
}

void TweenSystem::GivePathRoom(Record& r) {
    // A slot that got large buffers from an earlier path still has them, because Release carries
    // them over. When the prepared rooms run out, the record uses its own buffers.
    if (r.samples.capacity() >= 256 || pathRoom_.empty()) return;
    PathRoom& p = pathRoom_.back();
    // The record keeps the room for its slot's next paths; the smaller buffers are let go.
    r.waypoints.swap(p.waypoints);
    r.samples.swap(p.samples);
    r.lengths.swap(p.lengths);
    r.waypoints.clear();
    pathRoom_.pop_back();
}

TweenSystem::~TweenSystem() {
    // Only slots below made_ hold constructed records. Free slots among them count too, since
    // Release leaves a fresh record behind.
    for (uint32_t i = 0; i < made_; ++i) At(i).~Record();
    for (Record* block : blocks_) ::operator delete(block);
}

void TweenSystem::Reserve(size_t n) {
    if (Capacity() >= n) return;
    const size_t base = Capacity();
    // Rounds up to whole chunks: were kChunk 64, growing from 64 to 130 slots would add 2.
    const size_t added = (n - base + kChunk - 1) / kChunk;
    // The chunks added together share one block: the first reserve's is large enough for the allocator
    // to map it fresh from the system, and nothing of it is written before its records are made.
    static_assert(alignof(Record) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    auto* block = static_cast<Record*>(::operator new(sizeof(Record) * kChunk * added));
    blocks_.push_back(block);
    for (size_t c = 0; c < added; ++c) chunks_.push_back(block + c * kChunk);
    // With room for each slot in both lists, creating and releasing tweens does not allocate for
    // them until the pool grows.
    free_.reserve(Capacity());
    roots_.reserve(Capacity());
    // Lowest slots first out, as before: the new slots go below the free ones, highest first.
    free_.insert(free_.begin(), Capacity() - base, 0);
    for (size_t i = 0; i < Capacity() - base; ++i) free_[i] = static_cast<uint32_t>(Capacity() - 1 - i);
}

// Constructs the slots up to and including index, so that made_ stays a clean border between
// constructed records and raw memory.
void TweenSystem::MakeRecords(uint32_t index) {
    for (; made_ <= index; ++made_) new (&At(made_)) Record();
}

uint32_t TweenSystem::Create(Kind kind) {
    if (free_.empty()) Reserve(Capacity() + kChunk);
    const uint32_t index = free_.back();
    free_.pop_back();
    if (index >= made_) MakeRecords(index);
    Record& r = At(index);
    r.used = true;
    r.kind = kind;
    // A sequence's ease bends its whole timeline, so its children keep their set times only with a
    // linear one.
    if (kind == Kind::Sequence) r.ease = Ease::Linear;
    // Children and callbacks are listed here as well. Step skips a record once it has a parent,
    // and the next sweep drops it from the list.
    roots_.push_back(index);
    return index;
}

TweenSystem::Record* TweenSystem::Find(uint32_t index, uint32_t gen) {
    if (index >= made_) return nullptr;
    Record& r = At(index);
    if (!r.used || r.gen != gen) return nullptr;
    // Death is marked on the outermost sequence only, so a child's handle has to be judged by its
    // root.
    const Record* root = &r;
    while (root->parent >= 0) root = &At(static_cast<uint32_t>(root->parent));
    return root->dead ? nullptr : &r;
}

bool TweenSystem::IsPlaying(uint32_t index) {
    const Record* r = &At(index);
    while (r->parent >= 0) r = &At(static_cast<uint32_t>(r->parent));
    return r->used && !r->dead && !r->paused;
}

int32_t TweenSystem::ActiveCount() const {
    int32_t n = 0;
    for (uint32_t i : roots_) {
        const Record& r = const_cast<TweenSystem*>(this)->At(i);
        // Between sweeps the list still holds nested and dead records, which must not be counted.
        if (r.parent < 0 && !r.dead) ++n;
    }
    return n;
}

// Captures the starting values at the moment of starting rather than at creation, so a delayed or
// later-placed tween continues from wherever the object has got to by then.
void TweenSystem::Start(uint32_t index) {
    Record& r = At(index);
    r.started = true;
    r.delayLeft = 0;
    if (r.kind != Kind::Value) return;
    if (r.rotation) {
        r.fromQ = ReadRotation(r);
        const Vec3 e = AsVec3(r.to);
        switch (r.rotateMode) {
            case RotateMode::Fast:
                r.toQ = Quat::Euler(r.relative ? r.fromQ.EulerAngles() + e : e);
                break;
            case RotateMode::FastBeyond360: {
                Vec3 from = r.fromQ.EulerAngles();
                r.from = Pack(from);
                // Working with angles instead of orientations keeps full turns: from 0 to -360
                // gives a change of -360, where a quaternion would see no turn at all.
                r.change = Pack((r.relative ? from + e : e) - from);
                break;
            }
            case RotateMode::LocalAxisAdd:
            case RotateMode::WorldAxisAdd:
                // Both modes add to the current orientation anyway, so the relative setting makes
                // no difference.
                r.change = r.to;
                break;
        }
        return;
    }
    r.from = Read(r);
    switch (r.motion) {
        case Motion::Lerp:
            r.change = r.relative ? r.to : Sub(r.to, r.from);
            break;
        case Motion::Punch:
            break;
        case Motion::Path:
            BuildPath(r, AsVec3(r.from));
            // The distance from start to end is the shift an incremental loop adds per pass.
            // BuildPath adds at least the start point, so front and back exist.
            r.change = Pack(r.samples.back() - r.samples.front());
            break;
    }
}

void TweenSystem::Apply(Record& r, double local) {
    const float d = r.duration;
    float f = d > 0 ? Mathf::Clamp01(static_cast<float>(local / d)) : 1.0f;
    // Flipped before easing, so the way back retraces the same curve: a quarter into an odd pass
    // reads the ease at 0.75.
    if (r.loopType == LoopType::Yoyo && (r.loop & 1)) f = 1 - f;
    const float e = EaseOf(r, f);
    // The number of whole changes already added, by the tween's own incremental passes and those
    // of the sequences around it. From 0 with a change of 10, two finished passes and e = 0.5 give
    // 10 * 2.5 = 25.
    const float k = static_cast<float>((r.loopType == LoopType::Incremental ? r.loop : 0) + r.inheritedInc);
    if (r.rotation) {
        const Vec3 change = AsVec3(r.change);
        Quat q;
        switch (r.rotateMode) {
            case RotateMode::Fast:
                q = Quat::SlerpUnclamped(r.fromQ, r.toQ, e);
                if (k != 0) q = Power(r.toQ * r.fromQ.Inverse(), k) * q;
                break;
            case RotateMode::FastBeyond360:
                q = Quat::Euler(AsVec3(r.from) + change * (k + e));
                break;
            case RotateMode::LocalAxisAdd:
                // Multiplying on the right turns about the object's own axes; the world case below
                // multiplies on the left.
                q = r.fromQ * Quat::Euler(change * (k + e));
                break;
            case RotateMode::WorldAxisAdd:
                q = Quat::Euler(change * (k + e)) * r.fromQ;
                break;
        }
        WriteRotation(r, q);
        return;
    }
    switch (r.motion) {
        case Motion::Lerp:
            Write(r, Axpy(r.from, r.change, k + e));
            break;
        case Motion::Punch:
            // The punch scales its vector from the captured start and ignores k, so it ends where
            // it began even when it loops.
            Write(r, Axpy(r.from, r.to, PunchCurve(e, r.vibration, r.elasticity)));
            break;
        case Motion::Path: {
            Vec3 p = PathAt(r, e) + AsVec3(r.change) * k;
            Write(r, Pack(p));
            if (r.transform && r.lookAhead > 0 && r.pathMode != PathMode::Ignore) {
                Vec3 a = PathAt(r, e), b = PathAt(r, e + r.lookAhead);
                // Near the end both points are clamped to the last one and give no direction. The
                // final stretch of the path is used instead, which keeps the object facing the way
                // it arrived.
                if ((b - a).SqrLength() < 1e-10f) {
                    a = PathAt(r, 1 - r.lookAhead);
                    b = PathAt(r, 1);
                }
                if ((b - a).SqrLength() >= 1e-10f) {
                    Quat q = LookAlong(b - a, r.pathMode);
                    if (r.prop == Prop::Position) r.transform->SetRotation(q);
                    else r.transform->SetLocalRotation(q);
                }
            }
            break;
        }
    }
}

// Moves a tween to position p, counted in seconds over all passes, and fires what that causes.
// root is the outermost record, whose dead flag tells whether a callback killed the whole tree.
void TweenSystem::Goto(uint32_t index, double p, bool forceEnd, uint32_t root) {
    Record& r = At(index);
    const bool endless = r.loops < 0;
    const double d = r.duration;
    bool complete = false;
    bool replay = false;  // an endless zero-length sequence plays its pass once per frame
    int32_t newLoop = r.loop;
    double local = 0;
    if (d <= 0) {
        p = 0;
        // An endless zero-length value tween just holds its end value each frame; a finite one
        // completes at once on its last pass.
        if (endless && !forceEnd) {
            replay = r.kind == Kind::Sequence;
        } else {
            complete = true;
            newLoop = endless ? r.loop : std::max(r.loops, 1) - 1;
        }
    } else {
        const double total = endless ? std::numeric_limits<double>::infinity() : d * r.loops;
        // An endless tween has no last pass, so it ends with the current one: in its third pass
        // (loop 2) of 1.5 seconds p becomes 4.5.
        if (forceEnd) p = endless ? (r.loop + 1.0) * d : total;
        p = std::clamp(p, 0.0, total);
        complete = forceEnd || (!endless && p >= total);
        if (complete) {
            // The exact end belongs to the last pass. With d = 2, 3 loops and p = 6 the division
            // below would give pass 3 at time 0, the start of a pass that does not exist.
            newLoop = endless ? r.loop : r.loops - 1;
            local = d;
        } else {
            double passes = std::floor(p / d);
            newLoop =
                static_cast<int32_t>(std::min(passes, static_cast<double>(std::numeric_limits<int32_t>::max() - 1)));
            local = p - passes * d;
        }
    }

    if (r.kind == Kind::Sequence) {
        if (replay) Rewind(index, true);
        int passes = 0;
        // A long frame can cross several passes. Each is played to its end so that its children
        // reach their final values and its callbacks run.
        while (r.loop < newLoop) {
            if (passes++ < kMaxPassesPerStep) {
                AdvanceSequence(index, d, root);
                if (At(root).dead) return;
                ++r.loop;
            } else {
                r.loop = newLoop;
            }
            // Restart puts the starting values back. Incremental resets only the bookkeeping,
            // because the next pass goes on from where the objects are. Yoyo needs neither, as it
            // plays back from the end.
            if (r.loopType == LoopType::Restart) Rewind(index, true);
            else if (r.loopType == LoopType::Incremental) Rewind(index, false);
        }
        if (r.loop > newLoop) r.loop = newLoop;  // a nested sequence played backwards by a yoyo
        AdvanceSequence(index, local, root);
        if (At(root).dead) return;
    } else if (r.kind == Kind::Value) {
        r.loop = newLoop;
        // A child whose target is gone is skipped from now on, and the rest of the sequence plays
        // on.
        if (TargetsAlive(r)) Apply(r, local);
        else if (r.parent >= 0) r.gone = true;
    }
    // Stored before the callback, so Elapsed read inside it is current.
    r.position = p;
    if (r.onUpdate) {
        r.onUpdate();
        if (At(root).dead) return;
    }
    if (r.parent < 0) {
        if (complete) Finish(index);
    } else if (complete) {
        // A nested tween can stay at its end or be played again, so it is not finished for good.
        // The flag limits OnComplete to once per arrival, and leaving the end arms it again.
        if (!r.completeFired) {
            r.completeFired = true;
            if (r.onComplete) r.onComplete();
        }
    } else {
        r.completeFired = false;
    }
}

void TweenSystem::AdvanceSequence(uint32_t index, double local, uint32_t root) {
    Record& r = At(index);
    const double d = r.duration;
    float f = d > 0 ? Mathf::Clamp01(static_cast<float>(local / d)) : 1.0f;
    if (r.loopType == LoopType::Yoyo && (r.loop & 1)) f = 1 - f;
    // The eased playhead, not the raw time, is what the children see, so an ease may also move it
    // backwards within a pass.
    const double s = d * EaseOf(r, f);
    const bool forward = s >= r.seqTime;
    const int32_t inc = (r.loopType == LoopType::Incremental ? r.loop : 0) + r.inheritedInc;
    r.seqTime = s;
    const size_t n = r.children.size();
    if (forward) {
        for (size_t i = 0; i < n; ++i) {
            MoveChild(r.children[i], s, true, inc, root);
            if (At(root).dead) return;
        }
    } else {
        // Going back, later children are handled first. When two of them move the same property,
        // the earlier one writes last and its value stands.
        for (size_t i = n; i-- > 0;) {
            MoveChild(r.children[i], s, false, inc, root);
            if (At(root).dead) return;
        }
    }
}

void TweenSystem::MoveChild(uint32_t child, double s, bool forward, int32_t inc, uint32_t root) {
    Record& c = At(child);
    const double rel = s - c.at;
    if (c.kind == Kind::Callback) {
        // Runs whenever the playhead reaches its time, in either direction.
        if (forward ? (!c.fired && rel >= 0) : (c.fired && rel <= 0)) {
            c.fired = forward;
            if (c.call) c.call();
        }
        return;
    }
    if (c.gone) return;
    // A child not reached yet must stay untouched, or it would capture its starting value before
    // the tweens ahead of it have moved the object.
    if (!c.touched && (!forward || rel < 0)) return;
    const double p = std::clamp(rel, 0.0, c.span);
    // A child resting at either end writes nothing, so it does not overwrite a later child on the
    // same property.
    if (c.touched && p == c.position) return;
    c.inheritedInc = inc;
    // Rewind leaves started set, so the starting values are captured once and reused on later
    // passes.
    if (!c.started) {
        if (!TargetsAlive(c)) {
            c.gone = true;
            return;
        }
        Start(child);
        if (c.onStart) {
            c.onStart();
            if (At(root).dead) return;
        }
    }
    c.touched = true;
    Goto(child, p, false, root);
}

// Prepares the children for another pass, from last to first. If one child moved 0 to 5 and the
// next 5 to 8, this writes 5 and then 0, leaving the true start.
void TweenSystem::Rewind(uint32_t index, bool applyValues) {
    Record& r = At(index);
    for (size_t i = r.children.size(); i-- > 0;) {
        Record& c = At(r.children[i]);
        if (c.kind == Kind::Callback) {
            c.fired = false;
            continue;
        }
        if (c.kind == Kind::Sequence) {
            Rewind(r.children[i], applyValues && c.touched);
        } else if (applyValues && c.touched && c.started && !c.gone && TargetsAlive(c)) {
            // Cleared before applying because Apply reads it: an odd yoyo pass at time 0 would
            // write the end value.
            c.loop = 0;
            Apply(c, 0);
        }
        c.touched = false;
        c.completeFired = false;
        c.position = 0;
        c.loop = 0;
    }
    r.seqTime = 0;
}

void TweenSystem::Finish(uint32_t index) {
    Record& r = At(index);
    // Set before the callbacks, so inside them the handle already reads inactive and another Kill
    // does nothing.
    r.dead = true;
    if (r.onComplete) r.onComplete();
    if (r.onKill) r.onKill();
}

void TweenSystem::Step(uint32_t index, float dt) {
    Record& r = At(index);
    if (r.dead || r.paused || r.parent >= 0) return;
    if (!TargetsAlive(r)) {
        r.dead = true;  // owner or target gone: no callbacks, they would reach into it
        return;
    }
    if (r.delayLeft > 0) {
        r.delayLeft -= dt;
        if (r.delayLeft > 0) return;
        // Time beyond the delay counts as play time: 0.10 left and a step of 0.16 start the tween
        // at 0.06.
        dt = -r.delayLeft;
        r.delayLeft = 0;
    }
    if (!r.started) {
        Start(index);
        if (r.onStart) {
            r.onStart();
            if (r.dead) return;
        }
    }
    Goto(index, r.position + dt, false, index);
}

void TweenSystem::Kill(uint32_t index, bool complete) {
    Record& r = At(index);
    // completing stops a callback that calls Kill during the jump to the end from starting the
    // jump again.
    if (!r.used || r.dead || r.parent >= 0 || r.completing) return;
    if (!complete) {
        r.dead = true;
        if (r.onKill) r.onKill();
        return;
    }
    if (!TargetsAlive(r)) {
        r.dead = true;
        return;
    }
    r.completing = true;
    // A tween still waiting out its delay has no captured values yet, and the end may depend on
    // them, so it starts first.
    if (!r.started) {
        Start(index);
        if (r.onStart) {
            r.onStart();
            if (r.dead) return;
        }
    }
    Goto(index, r.position, true, index);
}

void TweenSystem::KillAll(bool complete) {
    // The count is fixed up front, so tweens made by the callbacks survive. Indexing keeps working
    // if those additions move the list.
    const size_t n = roots_.size();
    for (size_t i = 0; i < n; ++i) Kill(roots_[i], complete);
}

bool TweenSystem::Add(uint32_t seq, uint32_t child, double atBeforeDelay) {
    Record& s = At(seq);
    Record& c = At(child);
    if (s.kind != Kind::Sequence || s.started || s.parent >= 0 || s.dead) return false;
    if (child == seq || c.parent >= 0 || c.started || c.dead || c.kind == Kind::Callback) return false;
    // An endless child has no length to reserve on the timeline, so it plays once.
    if (c.loops < 0) c.loops = 1;
    c.parent = static_cast<int32_t>(seq);
    // The child's delay becomes part of its place. At 2 with a delay of 0.5 and two passes of 1
    // second, at is 2.5, span is 2, and the sequence lasts at least 4.5.
    c.at = std::max(0.0, atBeforeDelay) + c.delay;
    c.span = static_cast<double>(c.duration) * c.loops;
    c.delayLeft = 0;
    s.children.push_back(child);
    s.lastAt = std::max(0.0, atBeforeDelay);
    s.duration = static_cast<float>(std::max(static_cast<double>(s.duration), c.at + c.span));
    return true;
}

bool TweenSystem::AddCallback(uint32_t seq, double at, std::function<void()> fn) {
    {
        // Checked before Create, so a refused callback does not take up a slot.
        Record& s = At(seq);
        if (s.kind != Kind::Sequence || s.started || s.parent >= 0 || s.dead) return false;
    }
    const uint32_t child = Create(Kind::Callback);
    Record& s = At(seq);
    Record& c = At(child);
    c.call = std::move(fn);
    c.parent = static_cast<int32_t>(seq);
    c.at = std::max(0.0, at);
    s.children.push_back(child);
    s.lastAt = c.at;
    s.duration = static_cast<float>(std::max(static_cast<double>(s.duration), c.at));
    return true;
}

void TweenSystem::Release(uint32_t index) {
    Record& r = At(index);
    // Children go first, while the list naming them is still in place.
    for (uint32_t c : r.children) Release(c);
    // Keep the buffers so a reused slot does not allocate again.
    std::vector<Vec3> waypoints = std::move(r.waypoints), samples = std::move(r.samples);
    std::vector<float> lengths = std::move(r.lengths);
    ChildList children = std::move(r.children);
    const uint32_t gen = r.gen + 1;
    // A fresh record in the slot, made in place (cheaper than assigning one: no temporary to move from).
    r.~Record();
    new (&r) Record();
    // The new generation makes old handles to this slot fail their lookup. On wrap-around 0 is
    // skipped, because an empty handle carries it.
    r.gen = gen == 0 ? 1 : gen;
    waypoints.clear();
    samples.clear();
    lengths.clear();
    children.clear();
    r.waypoints = std::move(waypoints);
    r.samples = std::move(samples);
    r.lengths = std::move(lengths);
    r.children = std::move(children);
    free_.push_back(index);
}

void TweenSystem::OnFrame(float delta) {
    // Tweens made during this step (in callbacks) wait for the next frame.
    const size_t n = roots_.size();
    stepping_ = true;
    // Accessed by index because callbacks may add tweens and so move the list's storage.
    for (size_t i = 0; i < n; ++i) Step(roots_[i], delta);
    stepping_ = false;
    // Survivors move down over released entries, which keeps their stepping order.
    size_t w = 0;
    for (size_t i = 0; i < roots_.size(); ++i) {
        const uint32_t index = roots_[i];
        Record& r = At(index);
        if (!r.used || r.parent >= 0) continue;  // nested (stepped by its sequence) or released with it
        if (r.dead) {
            Release(index);
            continue;
        }
        roots_[w++] = index;
    }
    roots_.resize(w);
}

void TweenSystem::OnSceneUnload() {
    // Only marks the records, without running callbacks; the next frame's sweep returns the slots.
    for (uint32_t index : roots_) At(index).dead = true;
}

}  // namespace hop
