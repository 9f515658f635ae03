/*
 * Feeds the debug panel's edits into the running game. OnStartup lists the level, the tuning
 * values and a launch action. A tuning edit goes through Set, which stores the value and raises
 * both events with the option's name. The level number notifies nobody and takes effect through
 * Launch.
 */
#include "core/DebugOptions.h"

#include "core/PlayerProfile.h"
#include "platform/engine/Engine.h"
#include "platform/services/DebugPanel.h"

namespace Root::Scripts {

namespace {
const hop::StartupRegistrar s_register(hop::StartupPhase::AfterSceneLoad, &DebugOptions::OnStartup);
}

void TraceArg(std::string& out, const PropertyChangedEventArgs& args) { hop::AppendJsonString(out, args.PropertyName); }

// The category text "EnableRaiusForPush" is spelt as the panel has always shown it; the notification
// names are the property names.
const std::array<DebugOptions::TuningOption, 5> DebugOptions::kTuningOptions{{
    {"SensetivityMultiplier", "SensetivityMultiplier", &DebugOptions::_sensetivityMultiplier,
     &Tuning::SensetivityMultiplier},
    {"LaunchPower", "LaunchPower", &DebugOptions::_launchPower, &Tuning::LaunchPower},
    {"EnableRaiusForPush", "EnableRadiusForPush", &DebugOptions::_enableRadiusForPush, &Tuning::EnableRadiusForPush},
    {"DragDownLimit", "DragDownLimit", &DebugOptions::_dragDownLimit, &Tuning::DragDownLimit},
    {"DragRoughness", "DragRoughness", &DebugOptions::_dragRoughness, &Tuning::DragRoughness},
}};

DebugOptions* DebugOptions::Current() {
    // Built on first use and kept until the program exits, so listeners from one scene after
    // another meet the same object.
    static DebugOptions current;
    return &current;
}

void DebugOptions::Set(float DebugOptions::*member, float value) {
    // Stored before the events are raised, because they carry only the name and GameSettings reads
    // the value back from here.
    this->*member = value;
    for (const TuningOption& o : kTuningOptions)
        if (o.value == member) OnPropertyChanged(o.name);
}

void DebugOptions::OnPropertyChanged(std::string_view propertyName) {
    PropertyChanged.Raise(this, propertyName);
    NotifyPropertyChanged.Raise(this, PropertyChangedEventArgs{propertyName});
}

void DebugOptions::Launch() {
    // Goes first, so the level is already set when the scene loads again.
    PlayerProfile::SetCurrentLevel(_levelNumber);
    hop::Engine::ReloadScene();
}

void DebugOptions::OnStartup() {
    using hop::DebugPanel;
    DebugPanel::AddInt(
        "Level Number", "LevelNumber", [] { return Current()->LevelNumber(); },
        [](int v) { Current()->SetLevelNumber(v); });
    // The callbacks keep references to the entries, which works because the table has static
    // storage; references into a local copy would dangle.
    for (const TuningOption& o : kTuningOptions)
        DebugPanel::AddFloat(
            o.category, o.name, [&o] { return Current()->*o.value; }, [&o](float v) { Current()->Set(o.value, v); });
    DebugPanel::AddAction("Launch", "Launch", [] { Current()->Launch(); });
}

}  // namespace Root::Scripts
