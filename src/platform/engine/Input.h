#pragma once
// Pointer input of one frame. Positions are in pixels of the reference portrait screen
// (Screen::Width() x Screen::Height(), origin bottom-left, y up), whatever the window size.
// The window or an input script pushes events before a frame; systems read them in BeginFrame.

#include <vector>

#include "platform/engine/Math.h"

namespace hop {

enum class PointerType { Down, Move, Up };

struct PointerEvent {
    PointerType type = PointerType::Down;
    Vec2 position;
};

class Input {
public:
    static void Push(const PointerEvent& e);
    // Events queued for the current frame, in order.
    static const std::vector<PointerEvent>& Events();
    static void ClearEvents();
    static bool PointerHeld() { return s_held; }
    static Vec2 PointerPosition() { return s_position; }
    // Only one pointer is reported when off (the game plays with one finger).
    static void SetMultiTouch(bool enabled) { s_multiTouch = enabled; }
    static bool MultiTouch() { return s_multiTouch; }

private:
    static inline bool s_held = false;
    static inline bool s_multiTouch = true;
    static inline Vec2 s_position;
};

// The reference screen the game sees.
class Screen {
public:
    static int Width() { return s_width; }
    static int Height() { return s_height; }
    static void SetSize(int w, int h) {
        s_width = w;
        s_height = h;
    }

private:
    static inline int s_width = 1080;
    static inline int s_height = 1920;
};

}  // namespace hop
