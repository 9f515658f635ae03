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
    HideAll();
    _prevReflectionCount = 0;
}

void TrajectoryBuilder::Fade(size_t i, float alpha) {
    hop::SpriteRenderer* sr = _spriteList[i];
    if (!sr || !sr->Alive()) return;
    // A dot that no fade is moving, already at the asked opacity, stays there under that fade, and a
    // fade started after it would be stepped after it and have the last word: such a fade changes
    // nothing. Every step asks for one per dot (to clear out of a pin's reach, to shown while
    // dragging), so they are not made. (Only these fades change a dot's opacity, and they all run as
    // long: when the last one has finished, all earlier ones have.)
    if (alpha == sr->Opacity() && !_fades[i].IsActive()) return;
    _fades[i] =
        hop::Tweens::Fade([sr] { return sr->Opacity(); }, [sr](float a) { sr->SetOpacity(a); }, alpha, kFadeDuration)
            .SetTarget(sr);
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
    for (size_t i = 0; i < _spriteList.size(); ++i) Fade(i, 0);
}

}  // namespace Root::Scripts::Control
