#pragma once
// The dotted flight preview: a fixed pool of dots laid along the ballistic path of a launch from the
// ball (0.1 s of flight apart, one dot per `step` of launch speed, at most maxPointCount), faded in and
// out rather than created or removed. Only the part of the arc at or above the ball is shown.

#include <array>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/InstanceSlot.h"
#include "platform/engine/Template.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/Tween.h"

namespace Root::Scripts::Control {

class TrajectoryBuilder final : public hop::Component {
public:
    HOP_COMPONENT(TrajectoryBuilder)
    static TrajectoryBuilder* Instance() { return s_instance.Get(); }

    void Build(hop::Vec3 origin, hop::Vec3 speed);
    void Show() {}
    void Hide();
    void HideAll();

    // Dots shown by the last build.
    int32_t ShownCount() const { return _prevReflectionCount; }
    const std::vector<hop::GameObject*>& Points() const { return _trajectoryPointList; }
    // Number of dots a launch of this speed shows.
    int32_t CountFor(hop::Vec3 speed) const;

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnFirstFrame() override { Init(); }
    void OnDestroyed() override { s_instance.Release(this); }

    std::shared_ptr<hop::Template> trajectoryPointPrefab;
    int32_t amountPoolPoint = 30;
    int32_t maxPointCount = 15;
    float step = 1;

private:
    void Init();
    // Fades dot i to alpha; false when no fade was made (nothing could change).
    bool Fade(size_t i, float alpha);

    // A dot's fades that may still matter, oldest first (see Fade).
    struct DotFades {
        std::array<hop::Tween, 8> live;
        size_t count = 0;
    };

    static inline hop::InstanceSlot<TrajectoryBuilder> s_instance;
    std::vector<hop::GameObject*> _trajectoryPointList;
    std::vector<hop::SpriteRenderer*> _spriteList;
    std::vector<DotFades> _fades;
    hop::Ref<hop::GameObject> _trajectoryParent;
    int32_t _prevReflectionCount = 0;
    bool _allClear = false;  // every dot clear, no fade moving one (set by a HideAll that made none)
};

}  // namespace Root::Scripts::Control
