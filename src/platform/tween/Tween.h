#pragma once
// Tween and Sequence: handles to animations run by the TweenSystem.
//
// A handle is a pool slot plus a generation: it stays safe to use after its tween is gone (every call
// on a dead handle does nothing, IsActive() reads false), so components keep handles as members and
// call Kill() at any time. Settings chain: Tweens::Scale(t, 2, 0.5f).SetEase(Ease::OutBack).SetDelay(1).
// Settings are read when the tween starts (its first update after the delay); set them in the frame
// that creates the tween. A tween put into a sequence is controlled by that sequence from then on.

#include <cstdint>
#include <functional>

#include "platform/engine/EnumNames.h"
#include "platform/tween/Ease.h"

namespace hop {

class GameObject;
class Component;

enum class LoopType : int32_t {
    Restart,      // each pass starts over from the start value
    Yoyo,         // every second pass runs backwards
    Incremental,  // each pass continues from where the last ended, by the same change
};

enum class RotateMode : int32_t {
    Fast,           // the shortest way to the target orientation
    FastBeyond360,  // the Euler angles themselves are tweened: (0, 0, -360) turns once clockwise
    LocalAxisAdd,   // turns by the given Euler angles about the object's own axes, added to where it is
    WorldAxisAdd,   // the same about the world (or parent) axes
};

enum class PathType : int32_t { Linear, CatmullRom };

constexpr const char* kPathTypeNames[] = {"Linear", "CatmullRom"};
static_assert(NamesEveryValue(kPathTypeNames, PathType::CatmullRom));
constexpr std::span<const char* const> EnumNames(PathType) { return kPathTypeNames; }
// How a path tween turns its object when a look-ahead is set (SetLookAhead); Ignore never turns it.
enum class PathMode : int32_t {
    Ignore,
    Full3D,          // forward (+z) along the path, up kept near +y
    TopDown2D,       // turns about y only, forward along the path in the x-z plane
    Sidescroller2D,  // turns about z only, right (+x) along the path in the x-y plane
};

constexpr const char* kPathModeNames[] = {"Ignore", "Full3D", "TopDown2D", "Sidescroller2D"};
static_assert(NamesEveryValue(kPathModeNames, PathMode::Sidescroller2D));
constexpr std::span<const char* const> EnumNames(PathMode) { return kPathModeNames; }

namespace tween_detail {
struct Api;
}

template <class Self>
class TweenOps {
public:
    // Default OutQuad for tweens, Linear for sequences. A sequence's ease maps its whole timeline.
    Self& SetEase(Ease ease);
    Self& SetEase(const EaseCurve& curve);
    Self& SetEase(const EaseSetting& setting);
    // Seconds before the tween starts (once, not per loop). Inside a sequence it shifts the tween's slot.
    Self& SetDelay(float seconds);
    // count < 0: forever (inside a sequence a tween plays its loops once each, forever counts as 1).
    Self& SetLoops(int32_t count, LoopType type = LoopType::Restart);
    // The end value is added to the value found at the start instead of replacing it.
    Self& SetRelative(bool relative = true);
    // Values are rounded to whole numbers (UI pixels).
    Self& SetSnapping(bool snapping = true);
    // The tween dies without completing once its owner is removed.
    Self& SetLink(const GameObject* owner);
    Self& SetLink(const Component* owner);
    // The object the tween animates; a tween whose target is gone ends quietly, without callbacks.
    Self& SetTarget(const GameObject* target);
    Self& SetTarget(const Component* target);
    // Path tweens of a transform: turn the object toward the point this fraction of the path ahead.
    Self& SetLookAhead(float fraction);

    // OnStart: the first update after the delay. OnUpdate: every update. OnComplete: the end reached (or
    // Kill(true)). OnKill: whenever the tween goes away, after OnComplete if there is one.
    Self& OnStart(std::function<void()> fn);
    Self& OnUpdate(std::function<void()> fn);
    Self& OnComplete(std::function<void()> fn);
    Self& OnKill(std::function<void()> fn);

    // Stops the tween where it is; with complete, jumps to the end (end of the current pass for an
    // endless loop) and runs OnComplete first. Safe from inside the tween's own callbacks.
    void Kill(bool complete = false);
    void Pause();
    void Play();

    // Alive: not yet finished or killed (delayed, paused and nested tweens count).
    bool IsActive() const;
    // Alive and not paused (a nested tween reads its sequence's state).
    bool IsPlaying() const;
    // Seconds of one pass, or of all passes (a negative number for an endless loop); delay excluded.
    float Duration(bool includeLoops = true) const;
    // Seconds played since the start, delay excluded.
    float Elapsed() const;
    int32_t CompletedLoops() const;

    explicit operator bool() const { return IsActive(); }
    bool operator==(const TweenOps& o) const { return index_ == o.index_ && gen_ == o.gen_; }

    uint32_t Index() const { return index_; }
    uint32_t Generation() const { return gen_; }

protected:
    friend struct tween_detail::Api;
    TweenOps() = default;
    TweenOps(uint32_t index, uint32_t gen) : index_(index), gen_(gen) {}
    Self& self() { return static_cast<Self&>(*this); }

    uint32_t index_ = 0;
    uint32_t gen_ = 0;
};

class Tween : public TweenOps<Tween> {
public:
    Tween() = default;

private:
    friend struct tween_detail::Api;
    Tween(uint32_t index, uint32_t gen) : TweenOps(index, gen) {}
};

// Sequence: tweens, intervals and callbacks laid out on one timeline. Build it in the frame that
// creates it; once it has started, Append and the rest are ignored.
//   _sequence = Sequence::Create();
//   _sequence.Append(Tweens::MoveLocal(tr, target, 2)).Append(Tweens::MoveLocal(tr, start, 2)).SetLoops(-1);
class Sequence : public TweenOps<Sequence> {
public:
    Sequence() = default;
    static Sequence Create();

    // After everything added so far.
    Sequence& Append(Tween tween);
    Sequence& Append(Sequence sequence);
    // At the same time as the last thing appended, joined or inserted.
    Sequence& Join(Tween tween);
    Sequence& Join(Sequence sequence);
    // At a time (seconds from the sequence's start); does not move the end of the timeline earlier.
    Sequence& Insert(float atTime, Tween tween);
    Sequence& Insert(float atTime, Sequence sequence);
    Sequence& AppendInterval(float seconds);
    // Shifts everything added so far later by seconds.
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atTime, std::function<void()> fn);

    operator Tween() const;

private:
    friend struct tween_detail::Api;
    Sequence(uint32_t index, uint32_t gen) : TweenOps(index, gen) {}
};

extern template class TweenOps<Tween>;
extern template class TweenOps<Sequence>;

}  // namespace hop
