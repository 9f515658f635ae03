#include "controls/TrajectoryBuilder.h"

#include <algorithm>
#include <cmath>

#include "ball/Player.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tweens.h"

namespace Root::Scripts::Control {

HOP_REGISTER_COMPONENT(TrajectoryBuilder);

namespace {
constexpr float kFadeDuration = 0.25f;
constexpr float kDotInterval = 0.1f;  // seconds of flight between dots

// The dots' fades run as tweens of the dot's opacity over kFadeDuration with the default ease would
// run, without a tween each: every physics step of a pull asks for up to two per dot. Each starts
// from the opacity at its first step, they are stepped in the order made, right after the tween
// system (where their tweens were stepped), and one made while the tweens are stepped waits for the
// next frame, as a tween would. What they write, and when, is what those tweens wrote.
class DotFadeSystem final : public hop::EngineSystem {
public:
    static DotFadeSystem& Get() {
        static DotFadeSystem* s = [] {
            auto* sys = new DotFadeSystem();  // lives for the process, like the tween system
            hop::Engine::AddSystem(sys);
            return sys;
        }();
        return *s;
    }

    // The dots of a new pool; returns the first one's number. A pool whose dots are all gone (its
    // builder was replaced) is let go first.
    size_t Add(const std::vector<hop::SpriteRenderer*>& sprites) {
        if (std::all_of(dots_.begin(), dots_.end(), [](const Dot& d) { return !d.sprite; })) dots_.clear();
        const size_t first = dots_.size();
        for (hop::SpriteRenderer* sr : sprites) {
            dots_.emplace_back();
            dots_.back().sprite = sr;
            dots_.back().fades.reserve(16);
        }
        return first;
    }
    std::vector<DotFade>& Fades(size_t dot) { return dots_[dot].fades; }

    void OnFrame(float delta) override {
        const int64_t frame = hop::Time::FrameCount();
        // As the tween system steps a one-pass value tween (Goto, then Apply with the eased fraction).
        const double d = kFadeDuration;
        for (Dot& dot : dots_) {
            if (dot.fades.empty()) continue;
            hop::SpriteRenderer* sr = dot.sprite.Get();
            for (DotFade& f : dot.fades) {
                if (f.dead || f.waitFrame == frame) continue;
                if (!sr) {
                    f.dead = true;  // its dot is gone: it ends quietly
                    continue;
                }
                if (!f.started) {
                    f.started = true;
                    f.from = sr->Opacity();
                    f.change = f.to + f.from * -1.0f;
                }
                const double p = std::clamp(f.position + delta, 0.0, d);
                const bool complete = p >= d;
                // The one pass's place in it: p less floor(p / d) = 0 passes is p itself.
                const double local = complete ? d : p;
                const float e = hop::EaseValue(hop::Ease::OutQuad, hop::Mathf::Clamp01(static_cast<float>(local / d)));
                sr->SetOpacity(f.from + f.change * (0.0f + e));
                f.position = p;
                if (complete) f.dead = true;
            }
            std::erase_if(dot.fades, [](const DotFade& f) { return f.dead; });
        }
    }
    void OnSceneUnload() override { dots_.clear(); }

private:
    DotFadeSystem() {
        order = 101;  // right after the tween system
        dots_.reserve(64);
    }
    struct Dot {
        hop::Ref<hop::SpriteRenderer> sprite;
        std::vector<DotFade> fades;  // oldest first
    };
    std::vector<Dot> dots_;
};
}  // namespace

void TrajectoryBuilder::Fields(hop::FieldVisitor& v) {
    v("trajectoryPointPrefab", trajectoryPointPrefab);
    v("amountPoolPoint", amountPoolPoint);
    v("maxPointCount", maxPointCount);
    v("step", step);
}

void TrajectoryBuilder::OnCreated() {
    if (!s_instance.Claim(this)) hop::Destroy(this);
}

void TrajectoryBuilder::Init() {
    // The holder is a copy of this object, so it has this object's placement; the copy's own builder
    // is refused as a second instance and removes itself.
    hop::GameObject* holder = hop::Instantiate(GetGameObject());
    if (!holder) return;
    holder->SetName("TrajectoryParent");
    _trajectoryParent = holder;
    _trajectoryPointList.clear();
    _spriteList.clear();
    for (int32_t i = 0; i < amountPoolPoint && trajectoryPointPrefab; ++i) {
        hop::GameObject* dot = hop::Instantiate(trajectoryPointPrefab, &holder->GetTransform());
        if (!dot) break;
        _trajectoryPointList.push_back(dot);
        _spriteList.push_back(dot->GetComponentInChildren<hop::SpriteRenderer>(true));
    }
    _firstDot = DotFadeSystem::Get().Add(_spriteList);
    _allClear = false;
    HideAll();
    _prevReflectionCount = 0;
}

bool TrajectoryBuilder::Fade(size_t i, float alpha) {
    hop::SpriteRenderer* sr = _spriteList[i];
    if (!sr || !sr->Alive()) return false;
    std::vector<DotFade>& f = DotFadeSystem::Get().Fades(_firstDot + i);
    // Only these fades change a dot's opacity; they all run as long and are stepped in the order they
    // were made, so each frame the newest running one writes last, and a fade's start value is what the
    // one made before it wrote in its first frame. Hence:
    // - a dot that no fade is moving, already at the asked opacity, stays there under that fade: it
    //   is not made (every step asks for one per dot, to clear out of a pin's reach, to shown while
    //   dragging);
    // - once a fade has run a frame, the older ones are overwritten in every frame they have left (they
    //   end no later) and nothing started after it reads them: they are ended now.
    if (alpha == sr->Opacity() && (f.empty() || f.back().dead)) return false;
    _allClear = false;
    size_t first = 0;
    for (size_t k = f.size(); k-- > 0;) {
        if (!f[k].dead && static_cast<float>(f[k].position) > 0) {
            first = k;
            break;
        }
    }
    f.erase(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(first));
    std::erase_if(f, [](const DotFade& d) { return d.dead; });
    DotFade made;
    made.to = alpha;
    if (hop::Tweens::Stepping()) made.waitFrame = hop::Time::FrameCount();
    f.push_back(made);
    return true;
}

int32_t TrajectoryBuilder::CountFor(hop::Vec3 speed) const {
    if (!(step > 0)) return 0;
    return std::min(maxPointCount, static_cast<int32_t>(speed.Length() / step));
}

void TrajectoryBuilder::Build(hop::Vec3 origin, hop::Vec3 speed) {
    const int32_t pool = static_cast<int32_t>(_trajectoryPointList.size());
    int32_t n = std::min(CountFor(speed), pool);
    for (int32_t i = n; i < _prevReflectionCount && i < pool; ++i) Fade(static_cast<size_t>(i), 0);
    _prevReflectionCount = n;
    const hop::Vec3 g = hop::Physics::Gravity();
    Character::Player* player = Character::Player::Instance();
    const float ballY = player ? player->GetTransform().Position().y : origin.y;
    for (int32_t i = 0; i < n; ++i) {
        hop::GameObject* dot = _trajectoryPointList[static_cast<size_t>(i)];
        if (!dot->Alive()) continue;
        dot->SetActive(true);
        float t = static_cast<float>(i) * kDotInterval;
        hop::Vec3 p = origin + speed * t + g * (0.5f * t * t);
        if (!(p.y < ballY)) {
            dot->GetTransform().SetPosition(p);
            Fade(static_cast<size_t>(i), 1);
        } else {
            Fade(static_cast<size_t>(i), 0);
        }
    }
}

void TrajectoryBuilder::Hide() {
    HideAll();
    _prevReflectionCount = 0;
}

void TrajectoryBuilder::HideAll() {
    // Asked every physics step while the ball is out of a pin's reach: once a pass made no fade, every
    // dot is clear with no fade moving it, and it stays so until a fade is made.
    if (_allClear) return;
    bool made = false;
    for (size_t i = 0; i < _spriteList.size(); ++i) made = Fade(i, 0) || made;
    _allClear = !made;
}

}  // namespace Root::Scripts::Control
