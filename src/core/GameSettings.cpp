/*
 * Exposes the default tuning values as fields and keeps the live ones in step with the debug
 * options. From the first frame until destruction the component listens to DebugOptions; a notice
 * names one option, whose value is copied into the matching live setting while defaults stay
 * untouched.
 */
#include "core/GameSettings.h"

#include "core/DebugOptions.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts {

HOP_REGISTER_COMPONENT(GameSettings);

void Tuning::Fields(hop::FieldVisitor& v) {
    // The keys carry a default prefix that the members lack, so renaming a member leaves its key
    // as it was.
    v("defaultTorqueMultiplier", TorqueMultiplier);
    v("defaultStartPos", StartPos);
    v("defaultEnableRadiusForPush", EnableRadiusForPush);
    v("defaultLaunchPower", LaunchPower);
    v("defaultMass", Mass);
    v("defaultDragDownLimit", DragDownLimit);
    v("defaultSensetivityMultiplier", SensetivityMultiplier);
    v("defaultDragRoughness", DragRoughness);
    v("defaultCompleteLevelDelay", CompleteLevelDelay);
    v("defaultFailedLevelDelay", FailedLevelDelay);
    v("defaultValueForCoin", ValueForCoin);
    v("defaultValueForCompleteLevel", ValueForCompleteLevel);
    v("defaultMultiplierForReward", MultiplierForReward);
}

void GameSettings::Fields(hop::FieldVisitor& v) { defaults.Fields(v); }

void GameSettings::OnCreated() {
    if (!s_instance.Claim(this)) hop::Destroy(this);
}

void GameSettings::OnFirstFrame() {
    DebugOptions::Current()->PropertyChanged.Subscribe<&GameSettings::CurrentOnPropertyChanged>(this);
    Init();
}

void GameSettings::OnDestroyed() {
    // DebugOptions outlives the scene, so a subscription left behind would call a destroyed
    // component.
    DebugOptions::Current()->PropertyChanged.Unsubscribe<&GameSettings::CurrentOnPropertyChanged>(this);
    s_instance.Release(this);
}

void GameSettings::CurrentOnPropertyChanged(void*, std::string_view propertyName) {
    const DebugOptions& options = *DebugOptions::Current();
    // A notice for LaunchPower copies only that value; a name absent from the table changes
    // nothing.
    for (const DebugOptions::TuningOption& o : DebugOptions::kTuningOptions)
        if (propertyName == o.name) live.*o.live = options.*o.value;
}

}  // namespace Root::Scripts
