#pragma once
// TweenSystem: the pool of running tweens and the engine service that steps them once per frame on
// scaled time. It registers itself with the engine on first use. Records live in fixed chunks that
// never move, so a callback may start or kill tweens while the pool is being stepped; a finished or
// killed record is reclaimed at the end of the next step, and its generation changes so old handles
// read it as gone. A slot's record is made the first time the slot is taken (slots are taken lowest
// first), so a reserved pool costs its room, not the writing of every record up front.

#include <algorithm>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/tween/Tween.h"

namespace hop {

class Transform;

namespace tween_detail {

enum class Kind : uint8_t { Value, Sequence, Callback };
enum class Prop : uint8_t { Accessor, Position, LocalPosition, Rotation, LocalRotation, LocalScale };
enum class Motion : uint8_t { Lerp, Punch, Path };

// Up to four components of any tweened value (float, int, Vec2, Vec3, Color; Euler angles).
struct V4 {
    float c[4] = {0, 0, 0, 0};
};
inline V4 Pack(float a, float b = 0, float c = 0, float d = 0) { return V4{{a, b, c, d}}; }
inline V4 Pack(Vec3 p) { return Pack(p.x, p.y, p.z); }

template <class T>
struct Accessor {
    std::function<T()> get;
    std::function<void(T)> set;
};
using AnyAccessor =
    std::variant<std::monostate, Accessor<float>, Accessor<int32_t>, Accessor<Vec2>, Accessor<Vec3>, Accessor<Color>>;

// A sequence's children: the first eight in the record itself, more in a buffer the slot keeps once it
// has needed one (a reused slot does not allocate again).
class ChildList {
public:
    ChildList() = default;
    ChildList(ChildList&& o) noexcept : size_(o.size_), more_(std::move(o.more_)) {
        std::copy(o.inline_, o.inline_ + std::min(o.size_, kInline), inline_);
        o.size_ = 0;
    }
    ChildList& operator=(ChildList&& o) noexcept {
        size_ = o.size_;
        std::copy(o.inline_, o.inline_ + std::min(o.size_, kInline), inline_);
        more_ = std::move(o.more_);
        o.size_ = 0;
        return *this;
    }

    void push_back(uint32_t child) {
        if (size_ < kInline) {
            inline_[size_++] = child;
            return;
        }
        if (size_ == kInline) more_.assign(inline_, inline_ + kInline);
        more_.push_back(child);
        ++size_;
    }
    void clear() {
        size_ = 0;
        more_.clear();
    }
    size_t size() const { return size_; }
    const uint32_t* begin() const { return size_ > kInline ? more_.data() : inline_; }
    const uint32_t* end() const { return begin() + size_; }
    uint32_t operator[](size_t i) const { return begin()[i]; }

private:
    static constexpr uint32_t kInline = 8;
    uint32_t inline_[kInline];
    uint32_t size_ = 0;
    std::vector<uint32_t> more_;
};

struct Record {
    uint32_t gen = 1;
    bool used = false;
    bool dead = false;  // finished or killed; reclaimed at the end of the next step
    bool started = false;
    bool paused = false;
    bool relative = false;
    bool snapping = false;
    bool hasTarget = false;
    bool hasLink = false;
    bool gone = false;           // nested: its target was removed, it is skipped from then on
    bool touched = false;        // nested: reached by its sequence's playhead in this pass
    bool completeFired = false;  // nested: OnComplete ran in this pass
    bool fired = false;          // nested callback: ran in this pass
    bool completing = false;     // Kill(true) under way (its callbacks may ask again)
    Kind kind = Kind::Value;
    Prop prop = Prop::Accessor;
    Motion motion = Motion::Lerp;
    RotateMode rotateMode = RotateMode::Fast;
    bool rotation = false;  // Prop Rotation / LocalRotation

    Ease ease = Ease::OutQuad;
    std::shared_ptr<const EaseCurve> curve;
    float duration = 0;
    float delay = 0;
    float delayLeft = 0;
    int32_t loops = 1;
    LoopType loopType = LoopType::Restart;
    double position = 0;       // seconds played, delay excluded
    int32_t loop = 0;          // pass being played
    int32_t inheritedInc = 0;  // incremental passes of the enclosing sequences

    Transform* transform = nullptr;
    Ref<const Object> target;
    Ref<const Object> link;
    AnyAccessor accessor;

    V4 to;      // as given: end value, punch, or Euler angles
    V4 from;    // captured at start
    V4 change;  // end - from
    Quat fromQ, toQ;
    int32_t vibration = 10;
    float elasticity = 1;

    std::vector<Vec3> waypoints;
    std::vector<Vec3> samples;   // the measured path, from the start point
    std::vector<float> lengths;  // distance along the path at each sample
    PathType pathType = PathType::Linear;
    PathMode pathMode = PathMode::Full3D;
    int32_t resolution = 10;
    float lookAhead = 0;

    // Sequence.
    ChildList children;
    double lastAt = 0;
    double seqTime = 0;  // eased timeline position last applied
    // Nested: parent sequence, slot start and length on its timeline.
    int32_t parent = -1;
    double at = 0;
    double span = 0;

    std::function<void()> onStart, onUpdate, onComplete, onKill, call;
};

// Sizes a path's sample buffers at creation, so starting the tween allocates nothing.
void ReservePath(Record& r);

}  // namespace tween_detail

class TweenSystem final : public EngineSystem {
public:
    using Record = tween_detail::Record;

    // The one instance, registered with the engine on first use.
    static TweenSystem& Get();

    // A fresh top-level record; its handle is (index, At(index).gen).
    uint32_t Create(tween_detail::Kind kind);
    // The live record of a handle, or null.
    Record* Find(uint32_t index, uint32_t gen);
    Record& At(uint32_t index) { return chunks_[index / kChunk][index % kChunk]; }

    void Kill(uint32_t index, bool complete);
    void KillAll(bool complete);
    // Sequence building; false when refused (sequence started, child nested or started).
    bool Add(uint32_t seq, uint32_t child, double atBeforeDelay);
    bool AddCallback(uint32_t seq, double at, std::function<void()> fn);
    int32_t ActiveCount() const;
    bool IsPlaying(uint32_t index);

    void OnFrame(float delta) override;
    bool Stepping() const { return stepping_; }
    // Scene objects are about to go: every tween dies quietly.
    void OnSceneUnload() override;

    ~TweenSystem() override;

    // Reserved slots (pool growth is what allocates, never a running tween).
    size_t Capacity() const { return chunks_.size() * kChunk; }
    // Grows the pool to at least n slots now.
    void Reserve(size_t n);
    // Gives r path buffers with room for a path (from a few made at start-up), unless it has some.
    void GivePathRoom(Record& r);

private:
    static constexpr uint32_t kChunk = 128;
    struct PathRoom {
        std::vector<Vec3> waypoints, samples;
        std::vector<float> lengths;
    };
    std::vector<PathRoom> pathRoom_;
    TweenSystem();

    void Step(uint32_t index, float dt);
    void Start(uint32_t index);
    void Goto(uint32_t index, double p, bool forceEnd, uint32_t root);
    void AdvanceSequence(uint32_t index, double local, uint32_t root);
    void MoveChild(uint32_t child, double s, bool forward, int32_t inc, uint32_t root);
    void Rewind(uint32_t index, bool applyValues);
    void Apply(Record& r, double local);
    void Finish(uint32_t index);
    void Release(uint32_t index);
    bool TargetsAlive(const Record& r) const { return (!r.hasTarget || r.target) && (!r.hasLink || r.link); }

    // Makes the records of the slots up to index.
    void MakeRecords(uint32_t index);

    std::vector<Record*> chunks_;  // room for kChunk records each; records below made_ exist
    std::vector<Record*> blocks_;  // the allocations the chunks lie in
    uint32_t made_ = 0;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> roots_;  // top-level tweens, oldest first
    bool stepping_ = false;
};

}  // namespace hop
