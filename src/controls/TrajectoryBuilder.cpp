#include "controls/TrajectoryBuilder.h"

#include <algorithm>
#include <cmath>

#include "ball/Player.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tweens.h"

namespace Root::Scripts::Control {

HOP_REGISTER_COMPONENT(TrajectoryBuilder);

namespace {
constexpr float kFadeDuration = 0.25f;
constexpr float kDotInterval = 0.1f;  // seconds of flight between dots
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
    _fades.clear();
    for (int32_t i = 0; i < amountPoolPoint && trajectoryPointPrefab; ++i) {
        hop::GameObject* dot = hop::Instantiate(trajectoryPointPrefab, &holder->GetTransform());
        if (!dot) break;
        _trajectoryPointList.push_back(dot);
        _spriteList.push_back(dot->GetComponentInChildren<hop::SpriteRenderer>(true));
    }
    _fades.resize(_spriteList.size());
    _allClear = false;
    HideAll();
    _prevReflectionCount = 0;
}

bool TrajectoryBuilder::Fade(size_t i, float alpha) {
    hop::SpriteRenderer* sr = _spriteList[i];
    if (!sr || !sr->Alive()) return false;
    DotFades& f = _fades[i];
    // Only these fades change a dot's opacity; they all run as long and are stepped in the order they
    // were made, so each frame the newest running one writes last, and a fade's start value is what the
    // one made before it wrote in its first frame. Hence:
    // - a dot that no fade is moving, already at the asked opacity, stays there under that fade: it
    //   is not made (every step asks for one per dot, to clear out of a pin's reach, to shown while
    //   dragging);
    // - once a fade has run a frame, the older ones are overwritten in every frame they have left (they
    //   end no later) and nothing started after it reads them: they are ended now.
    if (alpha == sr->Opacity() && (f.count == 0 || !f.live[f.count - 1].IsActive())) {
        f.count = 0;
        return false;
    }
    _allClear = false;
    size_t first = 0;
    for (size_t k = f.count; k-- > 0;) {
        if (f.live[k].Elapsed() > 0) {
            first = k;
            break;
        }
    }
    for (size_t k = 0; k < first; ++k) f.live[k].Kill();
    size_t n = 0;
    for (size_t k = first; k < f.count; ++k)
        if (f.live[k].IsActive()) f.live[n++] = f.live[k];
    if (n == f.live.size()) {  // more asks in one step than kept: the oldest runs its course untracked
        std::move(f.live.begin() + 1, f.live.end(), f.live.begin());
        --n;
    }
    f.live[n] =
        hop::Tweens::Fade([sr] { return sr->Opacity(); }, [sr](float a) { sr->SetOpacity(a); }, alpha, kFadeDuration)
            .SetTarget(sr);
    f.count = n + 1;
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
