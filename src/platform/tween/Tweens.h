#pragma once
// Making tweens. Every tween starts from the value its target has when the tween starts (after its
// delay), runs on scaled game time once per frame and is removed when it completes.
//
//   _tweener = Tweens::MoveLocal(GetTransform(), {0, 3, 0}, 2).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
//   Tweens::To<int32_t>([this] { return shown; }, [this](int32_t v) { Show(v); }, balance, 1).SetLink(this);
//
// Transform tweens hold a weak reference to the transform's object and end quietly once it is gone.
// Getter/setter tweens know no object: give them SetTarget or SetLink when what they touch can be
// removed. Every tween is killed, without completing, when the scene is unloaded.

#include <cstdint>
#include <functional>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/tween/Tween.h"

namespace hop {

class Transform;

namespace Tweens {

Tween Move(Transform& target, Vec3 to, float duration);
Tween MoveLocal(Transform& target, Vec3 to, float duration);
// Euler angles in degrees; see RotateMode for what they mean.
Tween Rotate(Transform& target, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
Tween RotateLocal(Transform& target, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
// Local scale.
Tween Scale(Transform& target, Vec3 to, float duration);
Tween Scale(Transform& target, float uniform, float duration);

// Shakes the local scale (or local position) away from where it is by punch and back to rest:
// vibration swings, each smaller than the last, the swings back reaching elasticity (0..1) of the way
// past rest. Punches are linear in time unless given another ease; they always end at rest.
Tween PunchScale(Transform& target, Vec3 punch, float duration, int32_t vibration = 10, float elasticity = 1);
Tween PunchPosition(Transform& target, Vec3 punch, float duration, int32_t vibration = 10, float elasticity = 1);

// Moves through the waypoints in order, starting from where the object is, at an even speed along the
// path. resolution: samples per segment used to measure a Catmull-Rom curve (straight paths need none).
Tween Path(Transform& target, std::vector<Vec3> waypoints, float duration, PathType type = PathType::Linear,
           PathMode mode = PathMode::Full3D, int32_t resolution = 10);
Tween PathLocal(Transform& target, std::vector<Vec3> waypoints, float duration, PathType type = PathType::Linear,
                PathMode mode = PathMode::Full3D, int32_t resolution = 10);
// The same from points the caller keeps: copied into the tween's kept buffers (no allocation in play
// for paths of up to 16 points, sampled at most 256 times).
Tween PathLocal(Transform& target, std::span<const Vec3> waypoints, float duration, PathType type = PathType::Linear,
                PathMode mode = PathMode::Full3D, int32_t resolution = 10);

// Any value through a getter and a setter: float, int32_t (rounded), Vec2, Vec3 or Color.
template <class T>
Tween To(std::type_identity_t<std::function<T()>> getter, std::type_identity_t<std::function<void(T)>> setter, T to,
         float duration);
Tween Punch(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 punch, float duration,
            int32_t vibration = 10, float elasticity = 1);
Tween Path(std::function<Vec3()> getter, std::function<void(Vec3)> setter, std::vector<Vec3> waypoints, float duration,
           PathType type = PathType::Linear, int32_t resolution = 10);

// Named forms for UI properties, wrapped by the UI elements.
Tween Fade(std::function<float()> getAlpha, std::function<void(float)> setAlpha, float to, float duration);
Tween FillAmount(std::function<float()> getFill, std::function<void(float)> setFill, float to, float duration);
Tween AnchorPos(std::function<Vec2()> getPos, std::function<void(Vec2)> setPos, Vec2 to, float duration,
                bool snapping = false);

// Kills every tween, with or without completing it.
void KillAll(bool complete = false);
// Tweens alive at top level (sequences count once).
int32_t ActiveCount();
// True while the frame's tweens are being stepped: a tween made then is first stepped in the next frame.
bool Stepping();

}  // namespace Tweens

namespace tween_detail {
Tween MakeValue(std::function<float()> g, std::function<void(float)> s, float to, float d);
Tween MakeValue(std::function<int32_t()> g, std::function<void(int32_t)> s, int32_t to, float d);
Tween MakeValue(std::function<Vec2()> g, std::function<void(Vec2)> s, Vec2 to, float d);
Tween MakeValue(std::function<Vec3()> g, std::function<void(Vec3)> s, Vec3 to, float d);
Tween MakeValue(std::function<Color()> g, std::function<void(Color)> s, Color to, float d);
}  // namespace tween_detail

template <class T>
Tween Tweens::To(std::type_identity_t<std::function<T()>> getter, std::type_identity_t<std::function<void(T)>> setter,
                 T to, float duration) {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, int32_t> || std::is_same_v<T, Vec2> ||
                      std::is_same_v<T, Vec3> || std::is_same_v<T, Color>,
                  "Tweens::To animates float, int32_t, Vec2, Vec3 or Color");
    return tween_detail::MakeValue(std::move(getter), std::move(setter), to, duration);
}

}  // namespace hop
