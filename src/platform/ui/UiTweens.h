#pragma once
// Tweens of UI properties, on top of the tween library's getter/setter tweens. Each tween targets the
// component it animates, so it ends quietly once that component is removed.
//
//   _tweener = UiTweens::AnchorPos(*_rt, target, duration);
//   UiTweens::Fade(*icon, targetValue, duration);
//   UiTweens::FillAmount(*fillImage, p1, duration).SetDelay(delay).OnComplete([this] { ... });

#include "platform/engine/Math.h"
#include "platform/tween/Tweens.h"

namespace hop {

class RectTransform;
class Graphic;
class CanvasGroup;
class Image;

namespace UiTweens {

// The anchored position (snapping rounds to whole pixels).
Tween AnchorPos(RectTransform& rt, Vec2 to, float duration, bool snapping = false);
// The alpha of an image's or a text's colour.
Tween Fade(Graphic& graphic, float to, float duration);
// A group's alpha.
Tween Fade(CanvasGroup& group, float to, float duration);
Tween FillAmount(Image& image, float to, float duration);

}  // namespace UiTweens

}  // namespace hop
