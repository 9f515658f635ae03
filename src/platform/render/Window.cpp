/*
 * Holds the game's SDL window and renderer and passes their events on to the engine. Open creates
 * both, PumpEvents turns SDL events into pointer input in reference pixels and into focus and
 * pause notices, Present shows the finished frame, and Close takes things down in reverse. The
 * state sits in file-level variables, so there is one window at a time. Input positions and
 * GameViewport go through the same letterbox, which keeps presses aligned with what is drawn.
 */
#include "platform/render/Window.h"

#include <SDL2/SDL.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/DebugPanel.h"
#include "platform/services/DebugPanelImGui.h"

namespace hop {

namespace {
SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
bool g_vsync = false;
// This and g_minimised hold the state last sent to the engine, so that repeated window events are
// not sent twice.
bool g_focus = true;
bool g_minimised = false;

// Measured in output pixels, which can outnumber window units on a high-DPI display. Without a
// renderer the size stays 0 by 0, and LetterboxViewport answers that with a default Viewport.
void DrawableSize(int& w, int& h) {
    w = h = 0;
    if (g_renderer) SDL_GetRendererOutputSize(g_renderer, &w, &h);
}

Vec2 ToReference(float wx, float wy) {
    int ww, wh, dw, dh;
    SDL_GetWindowSize(g_window, &ww, &wh);
    DrawableSize(dw, dh);
    return WindowToReference(wx, wy, ww, wh, dw, dh, Screen::Width(), Screen::Height());
}

// Finger positions are fractions of the window.
Vec2 FingerToReference(float fx, float fy) {
    // A fraction of 0.5 in a 400-wide window becomes 200, and from there touches take the same
    // route as the mouse.
    int ww, wh;
    SDL_GetWindowSize(g_window, &ww, &wh);
    return ToReference(fx * static_cast<float>(ww), fy * static_cast<float>(wh));
}

// Moves count only while a press is held, so plain hovering never enters the input queue.
void Pointer(PointerType type, Vec2 at) {
    if (type == PointerType::Move && !Input::PointerHeld()) return;
    Input::Push({type, at});
}
}  // namespace

bool Window::Open(int width, int height, const std::string& title) {
    // A second call keeps the existing window and ignores the new size and title.
    if (g_window) return true;
    // One press is one press: touches make no mouse events and the mouse makes no touches.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // SDL reads this hint when a texture is created, so it must be set before any texture is made.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("Window not opened: ") + SDL_GetError());
        return false;
    }
    g_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!g_window) {
        Log::Error(std::string("Window not opened: ") + SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(g_window, 180, 320);
    // Tries acceleration with vsync, then software with vsync, then software alone, so a machine
    // without a usable GPU driver can still get a window.
    g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!g_renderer) g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
    if (!g_renderer) g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_SOFTWARE);
    if (!g_renderer) {
        Log::Error(std::string("Renderer not created: ") + SDL_GetError());
        // Destroys the window already made, so IsOpen reports false and a later Open starts afresh
        // instead of returning true early.
        Close();
        return false;
    }
    SDL_RendererInfo info;
    // Asks the renderer what it really has, since the fallbacks above may have ended without
    // vsync.
    if (SDL_GetRendererInfo(g_renderer, &info) == 0) g_vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_SetRenderDrawBlendMode(g_renderer, SDL_BLENDMODE_BLEND);
    // A missing panel is only logged; the game window works without it.
    if (!DebugPanelView::Init(g_window, g_renderer)) Log::Warning("Debug panel not available");
    return true;
}

// The order matters: the panel was set up with both handles, and cached textures belong to the
// renderer, so both go before it is destroyed. Open also calls this when no renderer could be
// made, so Shutdown has to cope with an Init that never ran. Clearing the pointers is what makes
// IsOpen and Present see the window as closed.
void Window::Close() {
    DebugPanelView::Shutdown();
    if (g_renderer) {
        RenderSystem::ReleaseCaches(g_renderer);
        SDL_DestroyRenderer(g_renderer);
    }
    if (g_window) SDL_DestroyWindow(g_window);
    g_renderer = nullptr;
    g_window = nullptr;
}

bool Window::IsOpen() { return g_window != nullptr; }
SDL_Renderer* Window::Renderer() { return g_renderer; }
SDL_Window* Window::Handle() { return g_window; }
bool Window::VSync() { return g_vsync; }

std::string Window::RendererName() {
    SDL_RendererInfo info;
    return g_renderer && SDL_GetRendererInfo(g_renderer, &info) == 0 ? info.name : "";
}

// Worked out anew on each call, so a resized window is picked up without any event handling.
Viewport Window::GameViewport() {
    int dw, dh;
    DrawableSize(dw, dh);
    return LetterboxViewport(dw, dh, Screen::Width(), Screen::Height());
}

// Empties the whole queue even after SDL_QUIT and then returns false; closing the window is left
// to the caller.
bool Window::PumpEvents() {
    bool keepGoing = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The panel sees every event while shown; a press it takes never reaches the game, but a
        // release always does when the game holds the pointer.
        bool panelTakes = DebugPanelView::ProcessEvent(e);
        switch (e.type) {
            case SDL_QUIT:
                keepGoing = false;
                break;
            case SDL_KEYDOWN:
                // Without the repeat test, holding the key would flip the panel over and over.
                if (e.key.keysym.sym == SDLK_F1 && !e.key.repeat) DebugPanel::Toggle();
                break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL marks mouse events it makes from touches with SDL_TOUCH_MOUSEID. They are
                // skipped because the finger events below report the same touch, and one tap would
                // otherwise press twice.
                if (!panelTakes && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    Pointer(PointerType::Down,
                            ToReference(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                // panelTakes is not consulted, so a drag begun in the game carries on across the
                // panel; Pointer drops the move if nothing is held.
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    Pointer(PointerType::Move,
                            ToReference(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                // The held test drops the release of a press that the panel took, as the game
                // never saw it begin.
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && Input::PointerHeld())
                    Pointer(PointerType::Up,
                            ToReference(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_FINGERDOWN:
                // The mirror of the mouse case: touches SDL makes from the mouse carry
                // SDL_MOUSE_TOUCHID and are skipped.
                if (!panelTakes && e.tfinger.touchId != SDL_MOUSE_TOUCHID)
                    Pointer(PointerType::Down, FingerToReference(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                if (e.tfinger.touchId != SDL_MOUSE_TOUCHID)
                    Pointer(PointerType::Move, FingerToReference(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (e.tfinger.touchId != SDL_MOUSE_TOUCHID && Input::PointerHeld())
                    Pointer(PointerType::Up, FingerToReference(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        // The assignment inside the call stores the new state and passes it on in
                        // one step.
                        if (!g_focus) Engine::SendFocus(g_focus = true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        if (g_focus) Engine::SendFocus(g_focus = false);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        if (!g_minimised) Engine::SendPause(g_minimised = true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        // SDL also sends this event when a maximised window returns to normal
                        // size; the test keeps that from ending a pause that never began.
                        if (g_minimised) Engine::SendPause(g_minimised = false);
                        break;
                }
                break;
        }
    }
    return keepGoing;
}

void Window::Present() {
    // Does nothing while no renderer exists, so a call after Close has no effect.
    if (g_renderer) SDL_RenderPresent(g_renderer);
}

}  // namespace hop
