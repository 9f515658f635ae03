#pragma once
// The debug panel's window-mode view: Dear ImGui over the game, listing DebugPanel::Options() by
// category. Only the window uses it; headless runs keep the option list without drawing it.

union SDL_Event;
struct SDL_Renderer;
struct SDL_Window;

namespace hop {

class DebugPanelView {
public:
    static bool Init(SDL_Window* window, SDL_Renderer* renderer);
    static void Shutdown();
    // Feeds one window event to the panel; true when the panel takes the pointer (game input skips it).
    static bool ProcessEvent(const SDL_Event& event);
    // Draws the panel when it is visible (after the game, before present).
    static void Draw();
};

}  // namespace hop
