#pragma once
// The dotted flight preview: a fixed pool of dots laid along the ballistic path of a launch from the
// ball (0.1 s of flight apart, one dot per `step` of launch speed, at most maxPointCount), faded in and
// out rather than created or removed. Only the part of the arc at or above the ball is shown.

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/InstanceSlot.h"
#include "platform/engine/Template.h"
#include "platform/render/SpriteRenderer.h"

namespace Root::Scripts::Control {

// A dot's fade in progress (TrajectoryBuilder.cpp steps them).
struct DotFade {
    float to = 0, from = 0, change = 0;
    double position = 0;     // seconds played
    int64_t waitFrame = -1;  // made while that frame's tweens were stepped: first stepped in the next
    bool started = false;
    bool dead = false;  // ended, or ended early by a newer fade
};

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

    static inline hop::InstanceSlot<TrajectoryBuilder> s_instance;
    std::vector<hop::GameObject*> _trajectoryPointList;
    std::vector<hop::SpriteRenderer*> _spriteList;
    size_t _firstDot = 0;  // this pool's first dot among the dot fades
    hop::Ref<hop::GameObject> _trajectoryParent;
    int32_t _prevReflectionCount = 0;
    bool _allClear = false;  // every dot clear, no fade moving one (set by a HideAll that made none)
};

}  // namespace Root::Scripts::Control
