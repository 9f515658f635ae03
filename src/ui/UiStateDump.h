#pragma once
// What the player sees, for --dump-state: the screen and popup shown, the house ad on top, every button
// a tap can reach and every visible text, in the forms outside tools read.

#include "platform/engine/Json.h"
#include "ui/ScreenType.h"

namespace Root::Scripts::UI {

struct UiStateDump {
    // The ad on screen ("Interstitial", "Rewarded"), or null: set by the ads code that shows one.
    static inline const char* (*ShowingAd)() = nullptr;

    // "screen", "popup", "ad", "buttons" and "texts" (keys documented in the README).
    static hop::Json Dump();
};

// Screen names of the dump: Lobby, InGame, LevelComplete, LevelFailed; null for Undefined.
const char* ScreenDumpName(ScreenType type);

}  // namespace Root::Scripts::UI
