/*
 * Builds each tween from a getter and a setter that capture a plain pointer to the component. That
 * pointer keeps nothing alive, so SetTarget must name the same component to tie the tween to its
 * life.
 */
#include "platform/ui/UiTweens.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace hop::UiTweens {

Tween AnchorPos(RectTransform& rt, Vec2 to, float duration, bool snapping) {
    RectTransform* r = &rt;
    return Tweens::AnchorPos([r] { return r->AnchoredPosition(); }, [r](Vec2 p) { r->SetAnchoredPosition(p); }, to,
                             duration, snapping)
        .SetTarget(r);
}

Tween Fade(Graphic& graphic, float to, float duration) {
    Graphic* g = &graphic;
    // Writes only the alpha, so a colour change made while the tween runs keeps its red, green and
    // blue.
    return Tweens::Fade([g] { return g->color.a; }, [g](float a) { g->color.a = a; }, to, duration).SetTarget(g);
}

Tween Fade(CanvasGroup& group, float to, float duration) {
    CanvasGroup* g = &group;
    return Tweens::Fade([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, to, duration).SetTarget(g);
}

Tween FillAmount(Image& image, float to, float duration) {
    Image* i = &image;
    return Tweens::FillAmount([i] { return i->fillAmount; }, [i](float f) { i->fillAmount = f; }, to, duration)
        .SetTarget(i);
}

}  // namespace hop::UiTweens
