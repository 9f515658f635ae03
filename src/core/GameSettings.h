#pragma once
// The feel and economy of the game. Each setting has a default (set in the scene) and a live value
// that every other part reads; the live values take the defaults on the first frame, and a tester may
// change five of them through the debug options until the scene is loaded again.

#include <cstdint>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/InstanceSlot.h"
#include "platform/engine/Math.h"

namespace Root::Scripts {

class GameSettings final : public hop::Component {
    HOP_COMPONENT(GameSettings)
public:
    static GameSettings* Instance() { return s_instance.Get(); }

    // Spin added to the ball per unit of launch velocity.
    float defaultTorqueMultiplier = 20;
    // Rest position of a control pin, local to its trampoline.
    hop::Vec2 defaultStartPos{0, 0.25f};
    // Reach between ball and pin within which a press or release acts.
    float defaultEnableRadiusForPush = 2.5f;
    // Launch speed of a full pull.
    float defaultLaunchPower = 26;
    float defaultMass = 1.25f;
    // How far below rest a pin can be pulled.
    float defaultDragDownLimit = 1;
    // Pointer movement (pixels) to pin movement (units).
    float defaultSensetivityMultiplier = 0.15f;
    // Largest pointer step (pixels) still taken as a drag.
    float defaultDragRoughness = 50;
    // Seconds between reaching the goal and the level-complete screen.
    float defaultCompleteLevelDelay = 2;
    // Seconds between a saw hit and the level-failed screen.
    float defaultFailedLevelDelay = 2;
    int32_t defaultValueForCoin = 1;
    int32_t defaultValueForCompleteLevel = 100;
    int32_t defaultMultiplierForReward = 3;

    float TorqueMultiplier() const { return _torqueMultiplier; }
    void SetTorqueMultiplier(float v) { _torqueMultiplier = v; }
    hop::Vec2 StartPos() const { return _startPos; }
    void SetStartPos(hop::Vec2 v) { _startPos = v; }
    float EnableRadiusForPush() const { return _enableRadiusForPush; }
    void SetEnableRadiusForPush(float v) { _enableRadiusForPush = v; }
    float LaunchPower() const { return _launchPower; }
    void SetLaunchPower(float v) { _launchPower = v; }
    float Mass() const { return _mass; }
    void SetMass(float v) { _mass = v; }
    float DragDownLimit() const { return _dragDownLimit; }
    void SetDragDownLimit(float v) { _dragDownLimit = v; }
    float SensetivityMultiplier() const { return _sensetivityMultiplier; }
    void SetSensetivityMultiplier(float v) { _sensetivityMultiplier = v; }
    float DragRoughness() const { return _dragRoughness; }
    void SetDragRoughness(float v) { _dragRoughness = v; }
    float CompleteLevelDelay() const { return _completeLevelDelay; }
    void SetCompleteLevelDelay(float v) { _completeLevelDelay = v; }
    float FailedLevelDelay() const { return _failedLevelDelay; }
    void SetFailedLevelDelay(float v) { _failedLevelDelay = v; }
    int32_t ValueForCoin() const { return _valueForCoin; }
    void SetValueForCoin(int32_t v) { _valueForCoin = v; }
    int32_t ValueForCompleteLevel() const { return _valueForCompleteLevel; }
    void SetValueForCompleteLevel(int32_t v) { _valueForCompleteLevel = v; }
    int32_t MultiplierForReward() const { return _multiplierForReward; }
    void SetMultiplierForReward(int32_t v) { _multiplierForReward = v; }

    // Copies every default to its live value.
    void Init();
    // Handler of DebugOptions::PropertyChanged: copies the named tuning value from the options.
    void CurrentOnPropertyChanged(void* sender, std::string_view propertyName);

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    static inline hop::InstanceSlot<GameSettings> s_instance;

    // Live values: zero until the first frame.
    float _torqueMultiplier = 0;
    hop::Vec2 _startPos{0, 0};
    float _enableRadiusForPush = 0;
    float _launchPower = 0;
    float _mass = 0;
    float _dragDownLimit = 0;
    float _sensetivityMultiplier = 0;
    float _dragRoughness = 0;
    float _completeLevelDelay = 0;
    float _failedLevelDelay = 0;
    int32_t _valueForCoin = 0;
    int32_t _valueForCompleteLevel = 0;
    int32_t _multiplierForReward = 0;
};

}  // namespace Root::Scripts
