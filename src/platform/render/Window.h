#pragma once
// The game window: a resizable portrait SDL2 window whose drawing area is letterboxed to the
// reference screen's aspect, with high-DPI drawables. Mouse and touch become one pointer in reference
// pixels; focus and minimise become the focus and pause notices; F1 shows or hides the debug panel,
// which takes the pointer while it is over it.

#include <string>

#include "platform/graphics/View.h"

struct SDL_Renderer;
struct SDL_Window;

namespace hop {

class Window {
public:
    static bool Open(int width, int height, const std::string& title);
    static void Close();
    static bool IsOpen();
    // Handles pending window events; returns false once the user asked to quit.
    static bool PumpEvents();
    static SDL_Renderer* Renderer();
    static SDL_Window* Handle();
    // The letterboxed game area in drawable pixels.
    static Viewport GameViewport();
    // Whether presenting waits for the display's vertical blank.
    static bool VSync();
    // The SDL render driver in use ("opengl", "software", ...).
    static std::string RendererName();
    static void Present();
};

}  // namespace hop
