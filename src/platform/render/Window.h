#pragma once
// The game window: a resizable portrait SDL2 window whose drawing area is letterboxed to the
// reference screen's aspect. Mouse and touch become one pointer in reference pixels; focus and
// minimise become the focus and pause notices.

#include <string>

struct SDL_Renderer;
struct SDL_Window;

namespace hop {

struct Viewport {
    int x = 0, y = 0, w = 0, h = 0;  // drawable pixels of the letterboxed game area
};

class Window {
public:
    static bool Open(int width, int height, const std::string& title);
    static void Close();
    static bool IsOpen();
    // Handles pending window events; returns false once the user asked to quit.
    static bool PumpEvents();
    static SDL_Renderer* Renderer();
    static SDL_Window* Handle();
    static Viewport GameViewport();
    static void Present();
};

}  // namespace hop
