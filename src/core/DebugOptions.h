#pragma once
// The tester's options, shown by the in-game debug panel: a level to jump to and five tuning values.
// One object for the whole process; its values survive scene loads.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/GameSettings.h"
#include "platform/engine/Event.h"

namespace Root::Scripts {

// The argument record of the standard property-changed notification.
struct PropertyChangedEventArgs {
    std::string_view PropertyName;
};
void TraceArg(std::string& out, const PropertyChangedEventArgs& args);

class DebugOptions {
public:
    static DebugOptions* Current();

    DebugOptions(const DebugOptions&) = delete;
    DebugOptions& operator=(const DebugOptions&) = delete;

    // One of the five tuning values: its panel category, its property name (the name it notifies
    // with), where the options hold it and the live setting it changes.
    struct TuningOption {
        const char* category;
        const char* name;
        float DebugOptions::*value;
        float Tuning::*live;
    };
    // In panel order.
    static const std::array<TuningOption, 5> kTuningOptions;

    // Plain value, no notification.
    int32_t LevelNumber() const { return _levelNumber; }
    void SetLevelNumber(int32_t value) { _levelNumber = value; }

    // Each setter stores, then notifies with the property's own name.
    float SensetivityMultiplier() const { return _sensetivityMultiplier; }
    void SetSensetivityMultiplier(float value) { Set(&DebugOptions::_sensetivityMultiplier, value); }
    float LaunchPower() const { return _launchPower; }
    void SetLaunchPower(float value) { Set(&DebugOptions::_launchPower, value); }
    float EnableRadiusForPush() const { return _enableRadiusForPush; }
    void SetEnableRadiusForPush(float value) { Set(&DebugOptions::_enableRadiusForPush, value); }
    float DragDownLimit() const { return _dragDownLimit; }
    void SetDragDownLimit(float value) { Set(&DebugOptions::_dragDownLimit, value); }
    float DragRoughness() const { return _dragRoughness; }
    void SetDragRoughness(float value) { Set(&DebugOptions::_dragRoughness, value); }

    // Stores LevelNumber as the player's level (unclamped) and loads the scene again.
    void Launch();

    // (sender, property name)
    hop::Event<void*, std::string_view> PropertyChanged;
    // The standard notification, raised after PropertyChanged with the same name.
    hop::Event<void*, const PropertyChangedEventArgs&> NotifyPropertyChanged;

    void OnPropertyChanged(std::string_view propertyName);

    // Lists Current with the debug panel; runs once the first scene's objects exist.
    static void OnStartup();

private:
    DebugOptions() = default;
    // Stores value in the option held at member and notifies with that option's name.
    void Set(float DebugOptions::*member, float value);

    int32_t _levelNumber = 0;
    float _sensetivityMultiplier = 0;
    float _launchPower = 0;
    float _enableRadiusForPush = 0;
    float _dragDownLimit = 0;
    float _dragRoughness = 0;
};

}  // namespace Root::Scripts
