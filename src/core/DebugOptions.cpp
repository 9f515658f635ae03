#include "core/DebugOptions.h"

#include "core/PlayerProfile.h"
#include "platform/engine/Engine.h"
#include "platform/services/DebugPanel.h"

namespace Root::Scripts {

namespace {
const hop::StartupRegistrar s_register(hop::StartupPhase::AfterSceneLoad, &DebugOptions::OnStartup);
}

void TraceArg(std::string& out, const PropertyChangedEventArgs& args) { hop::AppendJsonString(out, args.PropertyName); }

DebugOptions* DebugOptions::Current() {
    static DebugOptions current;
    return &current;
}

void DebugOptions::SetSensetivityMultiplier(float value) {
    _sensetivityMultiplier = value;
    OnPropertyChanged("SensetivityMultiplier");
}

void DebugOptions::SetLaunchPower(float value) {
    _launchPower = value;
    OnPropertyChanged("LaunchPower");
}

void DebugOptions::SetEnableRadiusForPush(float value) {
    _enableRadiusForPush = value;
    OnPropertyChanged("EnableRadiusForPush");
}

void DebugOptions::SetDragDownLimit(float value) {
    _dragDownLimit = value;
    OnPropertyChanged("DragDownLimit");
}

void DebugOptions::SetDragRoughness(float value) {
    _dragRoughness = value;
    OnPropertyChanged("DragRoughness");
}

void DebugOptions::OnPropertyChanged(std::string_view propertyName) {
    PropertyChanged.Raise(this, propertyName);
    NotifyPropertyChanged.Raise(this, PropertyChangedEventArgs{propertyName});
}

void DebugOptions::Launch() {
    PlayerProfile::SetCurrentLevel(_levelNumber);
    hop::Engine::ReloadScene();
}

void DebugOptions::OnStartup() {
    using hop::DebugPanel;
    DebugPanel::AddInt(
        "Level Number", "LevelNumber", [] { return Current()->LevelNumber(); },
        [](int v) { Current()->SetLevelNumber(v); });
    DebugPanel::AddFloat(
        "SensetivityMultiplier", "SensetivityMultiplier", [] { return Current()->SensetivityMultiplier(); },
        [](float v) { Current()->SetSensetivityMultiplier(v); });
    DebugPanel::AddFloat(
        "LaunchPower", "LaunchPower", [] { return Current()->LaunchPower(); },
        [](float v) { Current()->SetLaunchPower(v); });
    // The category text is spelt as the panel has always shown it.
    DebugPanel::AddFloat(
        "EnableRaiusForPush", "EnableRadiusForPush", [] { return Current()->EnableRadiusForPush(); },
        [](float v) { Current()->SetEnableRadiusForPush(v); });
    DebugPanel::AddFloat(
        "DragDownLimit", "DragDownLimit", [] { return Current()->DragDownLimit(); },
        [](float v) { Current()->SetDragDownLimit(v); });
    DebugPanel::AddFloat(
        "DragRoughness", "DragRoughness", [] { return Current()->DragRoughness(); },
        [](float v) { Current()->SetDragRoughness(v); });
    DebugPanel::AddAction("Launch", "Launch", [] { Current()->Launch(); });
}

}  // namespace Root::Scripts
