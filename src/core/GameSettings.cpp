#include "core/GameSettings.h"

#include "core/DebugOptions.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts {

HOP_REGISTER_COMPONENT(GameSettings);

void GameSettings::Fields(hop::FieldVisitor& v) {
    v("defaultTorqueMultiplier", defaultTorqueMultiplier);
    v("defaultStartPos", defaultStartPos);
    v("defaultEnableRadiusForPush", defaultEnableRadiusForPush);
    v("defaultLaunchPower", defaultLaunchPower);
    v("defaultMass", defaultMass);
    v("defaultDragDownLimit", defaultDragDownLimit);
    v("defaultSensetivityMultiplier", defaultSensetivityMultiplier);
    v("defaultDragRoughness", defaultDragRoughness);
    v("defaultCompleteLevelDelay", defaultCompleteLevelDelay);
    v("defaultFailedLevelDelay", defaultFailedLevelDelay);
    v("defaultValueForCoin", defaultValueForCoin);
    v("defaultValueForCompleteLevel", defaultValueForCompleteLevel);
    v("defaultMultiplierForReward", defaultMultiplierForReward);
}

void GameSettings::OnCreated() {
    if (!s_instance.Claim(this)) hop::Destroy(this);
}

void GameSettings::OnFirstFrame() {
    DebugOptions::Current()->PropertyChanged.Subscribe<&GameSettings::CurrentOnPropertyChanged>(this);
    Init();
}

void GameSettings::OnDestroyed() {
    DebugOptions::Current()->PropertyChanged.Unsubscribe<&GameSettings::CurrentOnPropertyChanged>(this);
    s_instance.Release(this);
}

void GameSettings::Init() {
    _torqueMultiplier = defaultTorqueMultiplier;
    _startPos = defaultStartPos;
    _enableRadiusForPush = defaultEnableRadiusForPush;
    _launchPower = defaultLaunchPower;
    _mass = defaultMass;
    _dragDownLimit = defaultDragDownLimit;
    _sensetivityMultiplier = defaultSensetivityMultiplier;
    _dragRoughness = defaultDragRoughness;
    _completeLevelDelay = defaultCompleteLevelDelay;
    _failedLevelDelay = defaultFailedLevelDelay;
    _valueForCoin = defaultValueForCoin;
    _valueForCompleteLevel = defaultValueForCompleteLevel;
    _multiplierForReward = defaultMultiplierForReward;
}

void GameSettings::CurrentOnPropertyChanged(void* sender, std::string_view propertyName) {
    const DebugOptions& o = *DebugOptions::Current();
    if (propertyName == "SensetivityMultiplier") {
        _sensetivityMultiplier = o.SensetivityMultiplier();
    } else if (propertyName == "LaunchPower") {
        _launchPower = o.LaunchPower();
    } else if (propertyName == "DragDownLimit") {
        _dragDownLimit = o.DragDownLimit();
    } else if (propertyName == "EnableRadiusForPush") {
        _enableRadiusForPush = o.EnableRadiusForPush();
    } else if (propertyName == "DragRoughness") {
        _dragRoughness = o.DragRoughness();
    }
}

}  // namespace Root::Scripts
