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

// One value of each setting, with the defaults of a newly created GameSettings.
struct Tuning {
    // Spin added to the ball per unit of launch velocity.
    float TorqueMultiplier = 20;
    // Rest position of a control pin, local to its trampoline.
    hop::Vec2 StartPos{0, 0.25f};
    // Reach between ball and pin within which a press or release acts.
    float EnableRadiusForPush = 2.5f;
    // Launch speed of a full pull.
    float LaunchPower = 26;
    float Mass = 1.25f;
    // How far below rest a pin can be pulled.
    float DragDownLimit = 1;
    // Pointer movement (pixels) to pin movement (units).
    float SensetivityMultiplier = 0.15f;
    // Largest pointer step (pixels) still taken as a drag.
    float DragRoughness = 50;
    // Seconds between reaching the goal and the level-complete screen.
    float CompleteLevelDelay = 2;
    // Seconds between a saw hit and the level-failed screen.
    float FailedLevelDelay = 2;
    int32_t ValueForCoin = 1;
    int32_t ValueForCompleteLevel = 100;
    int32_t MultiplierForReward = 3;

    // Only the defaults are stored: the keys are the scene's ("defaultLaunchPower").
    void Fields(hop::FieldVisitor& v);
};

class GameSettings final : public hop::Component {
public:
    HOP_COMPONENT(GameSettings)
    static GameSettings* Instance() { return s_instance.Get(); }

    // Set in the scene; never changed while playing.
    Tuning defaults;
    // What every other part reads: zero until the first frame.
    Tuning live = Zero();

    float TorqueMultiplier() const { return live.TorqueMultiplier; }
    hop::Vec2 StartPos() const { return live.StartPos; }
    float EnableRadiusForPush() const { return live.EnableRadiusForPush; }
    float LaunchPower() const { return live.LaunchPower; }
    float Mass() const { return live.Mass; }
    float DragDownLimit() const { return live.DragDownLimit; }
    float SensetivityMultiplier() const { return live.SensetivityMultiplier; }
    float DragRoughness() const { return live.DragRoughness; }
    float CompleteLevelDelay() const { return live.CompleteLevelDelay; }
    float FailedLevelDelay() const { return live.FailedLevelDelay; }
    int32_t ValueForCoin() const { return live.ValueForCoin; }
    int32_t ValueForCompleteLevel() const { return live.ValueForCompleteLevel; }
    int32_t MultiplierForReward() const { return live.MultiplierForReward; }

    // Copies every default to its live value.
    void Init() { live = defaults; }
    // Handler of DebugOptions::PropertyChanged: copies the named tuning value from the options.
    void CurrentOnPropertyChanged(void* sender, std::string_view propertyName);

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    static constexpr Tuning Zero() { return {0, {0, 0}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }
    static inline hop::InstanceSlot<GameSettings> s_instance;
};

}  // namespace Root::Scripts
