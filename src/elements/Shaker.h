#pragma once
// Gives an item a springy scale punch when any body hits it; hits during a punch are ignored.

#include <cstdint>

#include "levels/LevelConfig.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"

namespace Root::Scripts::Elements {

class Shaker final : public hop::Component {
public:
    HOP_COMPONENT(Shaker)
    hop::Transform* TR() const;
    void SetTR(hop::Transform* t);
    // The settings a level description gives (its shakerData), which override the template's.
    const Levels::ShakerData& Data() const { return data; }
    void SetData(const Levels::ShakerData& d) { data = d; }
    hop::Vec3 Vector3() const { return data.Vector3; }
    void SetVector3(hop::Vec3 v) { data.Vector3 = v; }
    float Duration() const { return data.Duration; }
    void SetDuration(float v) { data.Duration = v; }
    int32_t Vibration() const { return data.Vibration; }
    void SetVibration(int32_t v) { data.Vibration = v; }
    float Elasticity() const { return data.Elasticity; }
    void SetElasticity(float v) { data.Elasticity = v; }
    bool Use() const { return data.Use; }
    void SetUse(bool v) { data.Use = v; }

    // Starts a punch unless one is playing.
    void Launch();

    void Fields(hop::FieldVisitor& v) override;
    void OnContact(const hop::Collision& collision) override;
    void OnDestroyed() override;

private:
    hop::Ref<hop::GameObject> tr;
    // Vector3 is added to the scale at the punch's peak; Elasticity (0..1) is how far the punch swings
    // back past the rest scale.
    Levels::ShakerData data;
    hop::Tween _tweener;
};

}  // namespace Root::Scripts::Elements
