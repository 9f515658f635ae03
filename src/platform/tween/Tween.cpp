/*
 * Turns the chained calls on tween and sequence handles into edits of pooled records that the
 * TweenSystem plays. A factory creates a record, fills in what to animate and how, and returns its
 * slot and generation as a handle. Later calls look the record up again from those two numbers and
 * do nothing when the lookup fails. Sequence calls hand their child and its time to the system,
 * which decides whether the child may still join. No start value is read here; that waits until
 * the tween starts.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/tween/TweenSystem.h"
#include "platform/tween/Tweens.h"

namespace hop {

namespace tween_detail {

// The handles befriend this struct, so the free helpers in this file can build handles and read
// their slot through it while the constructors stay closed to other callers.
struct Api {
    static Tween MakeTween(uint32_t index, uint32_t gen) { return Tween(index, gen); }
    static Sequence MakeSequence(uint32_t index, uint32_t gen) { return Sequence(index, gen); }
    template <class S>
    static uint32_t IndexOf(const TweenOps<S>& t) {
        return t.index_;
    }
    template <class S>
    static Record* Find(const TweenOps<S>& t) {
        return TweenSystem::Get().Find(t.index_, t.gen_);
    }
};

namespace {

Record* FindRecord(uint32_t index, uint32_t gen) { return TweenSystem::Get().Find(index, gen); }

// Settings that shape the timeline are fixed once the tween has started or joined a sequence.
Record* FindUnstarted(uint32_t index, uint32_t gen) {
    // A negative parent marks a tween that stands on its own. Joining a sequence turns delay,
    // loops and duration into a fixed slot on its timeline, so a later change to them would not
    // reach that slot.
    Record* r = FindRecord(index, gen);
    return r && !r->started && r->parent < 0 ? r : nullptr;
}

// The reference points into the pool. Growing the pool adds blocks and leaves existing records in
// place, so creating more tweens does not invalidate it.
struct Made {
    Tween handle;
    Record& record;
};

// The new record is already in the system's list when this returns, so it plays even if the caller
// drops the handle.
Made New() {
    TweenSystem& sys = TweenSystem::Get();
    uint32_t i = sys.Create(Kind::Value);
    Record& r = sys.At(i);
    return {Api::MakeTween(i, r.gen), r};
}

// Keeps the transform's address, not a copy, and names its game object as the target so that the
// tween ends with it. For a punch, to is the punch vector; for a path it is left empty because the
// waypoints give the end.
Tween OnTransform(Transform& t, Prop prop, V4 to, float duration, Motion motion = Motion::Lerp) {
    Made m = New();
    m.record.prop = prop;
    m.record.transform = &t;
    m.record.target = t.GetGameObject();
    m.record.hasTarget = true;
    m.record.to = to;
    // A negative duration becomes 0, and a zero-length tween goes to its end value on its first
    // step.
    m.record.duration = std::max(duration, 0.0f);
    m.record.motion = motion;
    return m.handle;
}

// The Euler angles are stored as given. Only Start turns them into a target orientation or a
// change in angles, as the mode needs the orientation the object has then.
Tween RotateOn(Transform& t, Prop prop, Vec3 euler, float duration, RotateMode mode) {
    Tween h = OnTransform(t, prop, Pack(euler), duration);
    Record* r = Api::Find(h);
    r->rotation = true;
    r->rotateMode = mode;
    return h;
}

Tween PunchOn(Transform& t, Prop prop, Vec3 punch, float duration, int32_t vibration, float elasticity) {
    Tween h = OnTransform(t, prop, Pack(punch), duration, Motion::Punch);
    Record* r = Api::Find(h);
    // PunchCurve already shapes the swings, so an easing curve on top would stretch them unevenly
    // over time. A later SetEase can still replace this.
    r->ease = Ease::Linear;
    r->vibration = std::max(vibration, 1);
    r->elasticity = Mathf::Clamp01(elasticity);
    return h;
}

void SetPath(Record& r, std::vector<Vec3> waypoints, PathType type, PathMode mode, int32_t resolution) {
    r.waypoints = std::move(waypoints);
    r.pathType = type;
    r.pathMode = mode;
    r.resolution = std::max(resolution, 1);
    // The buffers are sized from the waypoint count, path type and resolution, so this comes after
    // all three are set.
    ReservePath(r);
}

// T selects the accessor type held in the record, and so how the four floats of a V4 are read and
// written. No target is set: with no link or target added later, nothing but its end or a kill
// stops the tween.
template <class T>
Tween WithAccessor(std::function<T()> g, std::function<void(T)> s, V4 to, float duration,
                   Motion motion = Motion::Lerp) {
    Made m = New();
    m.record.prop = Prop::Accessor;
    m.record.accessor = Accessor<T>{std::move(g), std::move(s)};
    m.record.to = to;
    m.record.duration = std::max(duration, 0.0f);
    m.record.motion = motion;
    return m.handle;
}

}  // namespace

Tween MakeValue(std::function<float()> g, std::function<void(float)> s, float to, float d) {
    return WithAccessor<float>(std::move(g), std::move(s), Pack(to), d);
}
Tween MakeValue(std::function<int32_t()> g, std::function<void(int32_t)> s, int32_t to, float d) {
    // The integer is animated as a float and rounded to the nearest whole number each time it is
    // written.
    return WithAccessor<int32_t>(std::move(g), std::move(s), Pack(static_cast<float>(to)), d);
}
Tween MakeValue(std::function<Vec2()> g, std::function<void(Vec2)> s, Vec2 to, float d) {
    return WithAccessor<Vec2>(std::move(g), std::move(s), Pack(to.x, to.y), d);
}
Tween MakeValue(std::function<Vec3()> g, std::function<void(Vec3)> s, Vec3 to, float d) {
    return WithAccessor<Vec3>(std::move(g), std::move(s), Pack(to), d);
}
Tween MakeValue(std::function<Color()> g, std::function<void(Color)> s, Color to, float d) {
    return WithAccessor<Color>(std::move(g), std::move(s), Pack(to.r, to.g, to.b, to.a), d);
}

}  // namespace tween_detail

using namespace tween_detail;

// ---- handle operations ----

template <class Self>
Self& TweenOps<Self>::SetEase(Ease ease) {
    if (Record* r = FindRecord(index_, gen_)) {
        r->ease = ease;
        // Passing Custom here keeps a curve set earlier; a named ease drops it.
        if (ease != Ease::Custom) r->curve.reset();
    }
    return self();
}

template <class Self>
Self& TweenOps<Self>::SetEase(const EaseCurve& curve) {
    if (Record* r = FindRecord(index_, gen_)) {
        r->ease = Ease::Custom;
        // The record holds its own copy, so the caller's curve may change or go away while the
        // tween runs.
        r->curve = std::make_shared<const EaseCurve>(curve);
    }
    return self();
}

template <class Self>
Self& TweenOps<Self>::SetEase(const EaseSetting& setting) {
    return setting.ease == Ease::Custom ? SetEase(setting.curve) : SetEase(setting.ease);
}

template <class Self>
Self& TweenOps<Self>::SetDelay(float seconds) {
    // delay is what a sequence adds to the child's slot, delayLeft is what Step counts down for a
    // tween on its own, so both must start equal.
    if (Record* r = FindUnstarted(index_, gen_)) r->delay = r->delayLeft = std::max(seconds, 0.0f);
    return self();
}

template <class Self>
Self& TweenOps<Self>::SetLoops(int32_t count, LoopType type) {
    if (Record* r = FindUnstarted(index_, gen_)) {
        // Zero is treated as one pass, and each negative count is stored as -1: 0 gives 1, -5
        // gives -1, 3 stays 3.
        r->loops = count == 0 ? 1 : (count < 0 ? -1 : count);
        r->loopType = type;
    }
    return self();
}

template <class Self>
Self& TweenOps<Self>::SetRelative(bool relative) {
    // Still allowed inside a sequence, unlike delay and loops: it changes the values worked out at
    // the start but not the length of the slot.
    if (Record* r = FindRecord(index_, gen_); r && !r->started) r->relative = relative;
    return self();
}

template <class Self>
Self& TweenOps<Self>::SetSnapping(bool snapping) {
    if (Record* r = FindRecord(index_, gen_)) r->snapping = snapping;
    return self();
}

template <class Self>
Self& TweenOps<Self>::SetLink(const GameObject* owner) {
    if (Record* r = FindRecord(index_, gen_)) {
        r->link = owner;
        // Passing null removes the link again.
        r->hasLink = owner != nullptr;
    }
    return self();
}

template <class Self>
Self& TweenOps<Self>::SetLink(const Component* owner) {
    if (Record* r = FindRecord(index_, gen_)) {
        r->link = owner;
        r->hasLink = owner != nullptr;
    }
    return self();
}

template <class Self>
Self& TweenOps<Self>::SetTarget(const GameObject* target) {
    if (Record* r = FindRecord(index_, gen_)) {
        r->target = target;
        r->hasTarget = target != nullptr;
    }
    return self();
}

template <class Self>
Self& TweenOps<Self>::SetTarget(const Component* target) {
    if (Record* r = FindRecord(index_, gen_)) {
        r->target = target;
        r->hasTarget = target != nullptr;
    }
    return self();
}

template <class Self>
Self& TweenOps<Self>::SetLookAhead(float fraction) {
    // With 0 the path tween leaves the object's rotation alone.
    if (Record* r = FindRecord(index_, gen_)) r->lookAhead = Mathf::Clamp01(fraction);
    return self();
}

template <class Self>
Self& TweenOps<Self>::OnStart(std::function<void()> fn) {
    // One function is kept per event, so a second call replaces the first. The same holds for the
    // three setters below.
    if (Record* r = FindRecord(index_, gen_)) r->onStart = std::move(fn);
    return self();
}

template <class Self>
Self& TweenOps<Self>::OnUpdate(std::function<void()> fn) {
    if (Record* r = FindRecord(index_, gen_)) r->onUpdate = std::move(fn);
    return self();
}

template <class Self>
Self& TweenOps<Self>::OnComplete(std::function<void()> fn) {
    if (Record* r = FindRecord(index_, gen_)) r->onComplete = std::move(fn);
    return self();
}

template <class Self>
Self& TweenOps<Self>::OnKill(std::function<void()> fn) {
    if (Record* r = FindRecord(index_, gen_)) r->onKill = std::move(fn);
    return self();
}

template <class Self>
void TweenOps<Self>::Kill(bool complete) {
    // The lookup checks the generation first, because the system's Kill takes a bare slot number
    // and would otherwise hit a newer tween in the same slot. A nested tween is left alone there.
    if (FindRecord(index_, gen_)) TweenSystem::Get().Kill(index_, complete);
}

template <class Self>
void TweenOps<Self>::Pause() {
    // A nested tween has no pause of its own, as its sequence moves it; pause the sequence
    // instead.
    if (Record* r = FindRecord(index_, gen_); r && r->parent < 0) r->paused = true;
}

template <class Self>
void TweenOps<Self>::Play() {
    if (Record* r = FindRecord(index_, gen_); r && r->parent < 0) r->paused = false;
}

template <class Self>
bool TweenOps<Self>::IsActive() const {
    return FindRecord(index_, gen_) != nullptr;
}

template <class Self>
bool TweenOps<Self>::IsPlaying() const {
    return FindRecord(index_, gen_) && TweenSystem::Get().IsPlaying(index_);
}

template <class Self>
float TweenOps<Self>::Duration(bool includeLoops) const {
    const Record* r = FindRecord(index_, gen_);
    if (!r) return 0;
    if (!includeLoops) return r->duration;
    // Three loops of 2 seconds give 6. The result is -1 for an endless tween, so callers must test
    // the sign before using it as a time.
    return r->loops < 0 ? -1.0f : r->duration * static_cast<float>(r->loops);
}

template <class Self>
float TweenOps<Self>::Elapsed() const {
    const Record* r = FindRecord(index_, gen_);
    // The position runs on over all passes: in the second pass of a 2 second tween it lies between
    // 2 and 4.
    return r ? static_cast<float>(r->position) : 0;
}

template <class Self>
int32_t TweenOps<Self>::CompletedLoops() const {
    const Record* r = FindRecord(index_, gen_);
    // Zero-length tweens report no completed loops, which also keeps the division below from
    // having a zero divisor.
    if (!r || r->duration <= 0) return 0;
    double n = std::floor(r->position / r->duration);
    if (r->loops >= 0) n = std::min(n, static_cast<double>(r->loops));
    return static_cast<int32_t>(n);
}

// The member templates are defined in this file only and the header declares both instantiations
// extern, so a further handle type needs its own line here.
template class TweenOps<Tween>;
template class TweenOps<Sequence>;

// ---- sequences ----

namespace {
// Only warns; the chain of calls goes on, and the refused tween keeps playing on its own if it is
// alive.
void Refused(const char* what) {
    Log::Warning(std::string("Tween sequence: ") + what +
                 " ignored (the sequence has started, or the tween is already playing or in a sequence)");
}
}  // namespace

Sequence Sequence::Create() {
    TweenSystem& sys = TweenSystem::Get();
    uint32_t i = sys.Create(Kind::Sequence);
    return Sequence(i, sys.At(i).gen);
}

Sequence& Sequence::Append(Tween tween) {
    Record* s = FindRecord(index_, gen_);
    if (!s) return *this;
    // The current duration is the end of the timeline. With 2 seconds so far, a 1 second tween
    // delayed by 0.5 gets its slot at 2.5 and moves the end to 3.5. A dead sequence is passed over
    // silently, a dead tween is reported.
    if (!Api::Find(tween) || !TweenSystem::Get().Add(index_, Api::IndexOf(tween), s->duration)) Refused("Append");
    return *this;
}

Sequence& Sequence::Join(Tween tween) {
    Record* s = FindRecord(index_, gen_);
    if (!s) return *this;
    // lastAt leaves out the delay of the tween it came from. If that one was appended at 2 with a
    // delay of 0.5, the joined tween begins at 2, not 2.5.
    if (!Api::Find(tween) || !TweenSystem::Get().Add(index_, Api::IndexOf(tween), s->lastAt)) Refused("Join");
    return *this;
}

Sequence& Sequence::Insert(float atTime, Tween tween) {
    if (!FindRecord(index_, gen_)) return *this;
    if (!Api::Find(tween) || !TweenSystem::Get().Add(index_, Api::IndexOf(tween), atTime)) Refused("Insert");
    return *this;
}

// The conversion to Tween keeps slot and generation, so a nested sequence takes the same route as
// a plain tween.
Sequence& Sequence::Append(Sequence sequence) { return Append(static_cast<Tween>(sequence)); }
Sequence& Sequence::Join(Sequence sequence) { return Join(static_cast<Tween>(sequence)); }
Sequence& Sequence::Insert(float atTime, Sequence sequence) { return Insert(atTime, static_cast<Tween>(sequence)); }

Sequence& Sequence::AppendInterval(float seconds) {
    if (Record* s = FindUnstarted(index_, gen_)) {
        // A Join after the interval runs alongside it: with 2 seconds so far and an interval of 1,
        // Join places at 2 and Append at 3.
        s->lastAt = s->duration;
        s->duration += std::max(seconds, 0.0f);
    } else if (FindRecord(index_, gen_)) {
        Refused("AppendInterval");
    }
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    seconds = std::max(seconds, 0.0f);
    if (Record* s = FindUnstarted(index_, gen_)) {
        TweenSystem& sys = TweenSystem::Get();
        // Only direct children move. The children of a nested sequence are placed relative to that
        // sequence, so they shift with it.
        for (uint32_t c : s->children) sys.At(c).at += seconds;
        s->lastAt += seconds;
        s->duration += seconds;
    } else if (FindRecord(index_, gen_)) {
        Refused("PrependInterval");
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    Record* s = FindRecord(index_, gen_);
    if (!s) return *this;
    // A callback has no length, but it becomes the last thing added, so a following Join starts at
    // its time.
    if (!TweenSystem::Get().AddCallback(index_, s->duration, std::move(fn))) Refused("AppendCallback");
    return *this;
}

Sequence& Sequence::InsertCallback(float atTime, std::function<void()> fn) {
    if (!FindRecord(index_, gen_)) return *this;
    if (!TweenSystem::Get().AddCallback(index_, atTime, std::move(fn))) Refused("InsertCallback");
    return *this;
}

// Both handles name the same record, so a setting or kill through either affects the one sequence.
Sequence::operator Tween() const { return Api::MakeTween(index_, gen_); }

// ---- making tweens ----

namespace Tweens {

Tween Move(Transform& target, Vec3 to, float duration) {
    return OnTransform(target, Prop::Position, Pack(to), duration);
}

Tween MoveLocal(Transform& target, Vec3 to, float duration) {
    return OnTransform(target, Prop::LocalPosition, Pack(to), duration);
}

Tween Rotate(Transform& target, Vec3 euler, float duration, RotateMode mode) {
    return RotateOn(target, Prop::Rotation, euler, duration, mode);
}

Tween RotateLocal(Transform& target, Vec3 euler, float duration, RotateMode mode) {
    return RotateOn(target, Prop::LocalRotation, euler, duration, mode);
}

Tween Scale(Transform& target, Vec3 to, float duration) {
    return OnTransform(target, Prop::LocalScale, Pack(to), duration);
}

Tween Scale(Transform& target, float uniform, float duration) {
    return Scale(target, Vec3{uniform, uniform, uniform}, duration);
}

Tween PunchScale(Transform& target, Vec3 punch, float duration, int32_t vibration, float elasticity) {
    return PunchOn(target, Prop::LocalScale, punch, duration, vibration, elasticity);
}

Tween PunchPosition(Transform& target, Vec3 punch, float duration, int32_t vibration, float elasticity) {
    return PunchOn(target, Prop::LocalPosition, punch, duration, vibration, elasticity);
}

Tween Path(Transform& target, std::vector<Vec3> waypoints, float duration, PathType type, PathMode mode,
           int32_t resolution) {
    Tween h = OnTransform(target, Prop::Position, {}, duration, Motion::Path);
    SetPath(*Api::Find(h), std::move(waypoints), type, mode, resolution);
    return h;
}

Tween PathLocal(Transform& target, std::vector<Vec3> waypoints, float duration, PathType type, PathMode mode,
                int32_t resolution) {
    Tween h = OnTransform(target, Prop::LocalPosition, {}, duration, Motion::Path);
    SetPath(*Api::Find(h), std::move(waypoints), type, mode, resolution);
    return h;
}

Tween PathLocal(Transform& target, std::span<const Vec3> waypoints, float duration, PathType type, PathMode mode,
                int32_t resolution) {
    Tween h = OnTransform(target, Prop::LocalPosition, {}, duration, Motion::Path);
    Record& r = *Api::Find(h);
    // The prepared buffers must be swapped in before the waypoints are copied, since the swap
    // replaces the record's waypoint list and empties it. Copying then allocates only for a path
    // that outgrows the room.
    TweenSystem::Get().GivePathRoom(r);
    r.waypoints.assign(waypoints.begin(), waypoints.end());
    r.pathType = type;
    r.pathMode = mode;
    r.resolution = std::max(resolution, 1);
    ReservePath(r);
    return h;
}

Tween Punch(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 punch, float duration,
            int32_t vibration, float elasticity) {
    Tween h = WithAccessor<Vec3>(std::move(getter), std::move(setter), Pack(punch), duration, Motion::Punch);
    Record* r = Api::Find(h);
    r->ease = Ease::Linear;
    r->vibration = std::max(vibration, 1);
    r->elasticity = Mathf::Clamp01(elasticity);
    return h;
}

Tween Path(std::function<Vec3()> getter, std::function<void(Vec3)> setter, std::vector<Vec3> waypoints, float duration,
           PathType type, int32_t resolution) {
    Tween h = WithAccessor<Vec3>(std::move(getter), std::move(setter), {}, duration, Motion::Path);
    // Callers of this form supply only a position setter, so there is no object to turn along the
    // path.
    SetPath(*Api::Find(h), std::move(waypoints), type, PathMode::Ignore, resolution);
    return h;
}

Tween Fade(std::function<float()> getAlpha, std::function<void(float)> setAlpha, float to, float duration) {
    return MakeValue(std::move(getAlpha), std::move(setAlpha), to, duration);
}

Tween FillAmount(std::function<float()> getFill, std::function<void(float)> setFill, float to, float duration) {
    return MakeValue(std::move(getFill), std::move(setFill), to, duration);
}

Tween AnchorPos(std::function<Vec2()> getPos, std::function<void(Vec2)> setPos, Vec2 to, float duration,
                bool snapping) {
    // Snapping rounds the written position only; the motion itself is still computed in fractions.
    return MakeValue(std::move(getPos), std::move(setPos), to, duration).SetSnapping(snapping);
}

void KillAll(bool complete) { TweenSystem::Get().KillAll(complete); }

int32_t ActiveCount() { return TweenSystem::Get().ActiveCount(); }

bool Stepping() { return TweenSystem::Get().Stepping(); }

}  // namespace Tweens

}  // namespace hop
