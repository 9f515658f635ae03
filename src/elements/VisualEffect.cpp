#include "elements/VisualEffect.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Template.h"

namespace Root::Scripts::Elements {

HOP_REGISTER_COMPONENT(VisualEffect);

void VisualEffect::Fields(hop::FieldVisitor& v) {
    v("visualEffectData", visualEffectData);
    v("overUI", overUI);
}

void VisualEffect::Play() {
    Remove();
    if (_waitCor) StopRoutine(_waitCor);
    _waitCor = {};
    if (!visualEffectData) return;
    Begin(hop::Instantiate(visualEffectData->data, &transform()));
}

void VisualEffect::Play(hop::Vec3 position) {
    Remove();
    if (_waitCor) StopRoutine(_waitCor);
    _waitCor = {};
    if (!visualEffectData || !visualEffectData->data) return;
    hop::Vec2 offset = visualEffectData->position;
    hop::Vec3 at{position.x + offset.x, position.y + offset.y, position.z};
    hop::GameObject* copy = hop::Instantiate(visualEffectData->data);
    if (copy) copy->transform().SetPosition(at);
    Begin(copy);
}

void VisualEffect::Begin(hop::GameObject* copy) {
    _obj = copy;
    if (!copy) return;
    visualEffectData->sound.Play();
    std::vector<hop::ParticleSystem*> found;
    copy->GetComponentsInChildren<hop::ParticleSystem>(found, true);
    // Placed now: the start bursts are drawn in this frame, where the effect was asked for, not a
    // frame later when the new systems first run (by then the ball has moved on).
    for (hop::ParticleSystem* ps : found) {
        if (overUI) ps->overUI = true;
        ps->EmitDue();
    }
    std::vector<hop::Ref<hop::ParticleSystem>> systems(found.begin(), found.end());
    _waitCor = StartRoutine(WaitWhilePlaying(std::move(systems)));
}

void VisualEffect::Stop() {
    if (_waitCor) StopRoutine(_waitCor);
    _waitCor = {};
    Remove();
}

void VisualEffect::Remove() {
    if (hop::GameObject* o = _obj.Get()) hop::Destroy(o);
    _obj = nullptr;
}

hop::Routine VisualEffect::WaitWhilePlaying(std::vector<hop::Ref<hop::ParticleSystem>> systems) {
    while (true) {
        // Done once a full scan finds nothing playing; an empty list never is.
        bool isEnd = false;
        for (const auto& ref : systems) {
            const hop::ParticleSystem* ps = ref.Get();
            if (ps && ps->IsPlaying()) {
                isEnd = false;
                break;
            }
            isEnd = true;
        }
        co_await hop::NextFrame{};
        if (isEnd) {
            Remove();
            _waitCor = {};
            co_return;
        }
    }
}

}  // namespace Root::Scripts::Elements
