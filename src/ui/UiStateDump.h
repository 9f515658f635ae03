#pragma once
// What the player sees, for --dump-state: the screen and popup shown, the house ad on top, every button
// a tap can reach and every visible text, in the forms outside tools read (the program writes them out).

#include <string>
#include <vector>

#include "platform/ui/RectTransform.h"
#include "ui/ScreenType.h"

namespace Root::Scripts::UI {

struct UiStateDump {
    struct Button {
        std::string name;  // the object's
        hop::UiRect rect;  // reference pixels
        bool blocked;      // a press at its centre would reach something else (a blocker, popup or ad on top)
    };
    struct Text {
        std::string name;
        std::string text;
    };
    // Each null when nothing of the kind is shown.
    const char* screen = nullptr;  // ScreenDumpName
    const char* popup = nullptr;   // the popup's class
    const char* ad = nullptr;      // ShowingAd
    std::vector<Button> buttons;   // every active, interactable button on a shown canvas
    std::vector<Text> texts;       // every visible text, bottom to top

    // The ad on screen ("Interstitial", "Rewarded"), or null: set by the ads code that shows one.
    static inline const char* (*ShowingAd)() = nullptr;

    static UiStateDump Dump();
};

// Screen names of the dump: Lobby, InGame, LevelComplete, LevelFailed; null for Undefined.
const char* ScreenDumpName(ScreenType type);

}  // namespace Root::Scripts::UI
